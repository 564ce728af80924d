/*
 * Fills the dialog with localized texts at the start and then turns each command into a call on
 * BackupActions or a close. The dialog ends with the id of the command that closed it.
 */
#include "configbackup/tool/backup_dialog.h"

#include "configbackup/tool/tool_strings.h"

namespace orvyn::configbackup {

void BackupDialog::OnInitDialog() {
  m_view.SetCaption(LoadLocalizedString(IDS_TOOL_TITLE));
  constexpr struct {
    int32_t controlId;
    uint32_t baseId;
  } kTexts[] = {
      {IDC_INFO_BACKUP, IDS_INFO_BACKUP},
      {IDC_INFO_RESTORE, IDS_INFO_RESTORE},
      {IDC_BACKUP, IDS_BACKUP_BUTTON},
      {IDC_RESTORE, IDS_RESTORE_BUTTON},
      {IDCANCEL, IDS_CLOSE_BUTTON},
      {IDC_INFO_TOP, IDS_INFO_TOP},
      {IDC_NO_OVERWRITE_OLDER, IDS_NO_OVERWRITE_OLDER},
  };
  for (const auto& text : kTexts)
    m_view.SetItemText(text.controlId, LoadLocalizedString(text.baseId));
  // Starts with the cautious choice, under which newer local characters survive a restore.
  m_view.SetChecked(IDC_NO_OVERWRITE_OLDER, true);
}

bool BackupDialog::OnCommand(int32_t id) {
  switch (id) {
    case IDOK:
    case IDCANCEL:
      m_view.EndDialog(id);
      return true;
    case IDC_BACKUP:
      // A cancelled or failed action still counts as a handled command, so true is returned while
      // the dialog stays open.
      if (m_actions.DoBackup(m_view.Window()) == 1)
        m_view.EndDialog(IDC_BACKUP);
      return true;
    case IDC_RESTORE:
      // The check box is passed as a callback because DoRestore reads it only after the picker
      // returns.
      if (m_actions.DoRestore(m_view.Window(),
                              [this] { return m_view.IsChecked(IDC_NO_OVERWRITE_OLDER); }) == 1)
        m_view.EndDialog(IDC_RESTORE);
      return true;
    default:
      return false;
  }
}

}  // namespace orvyn::configbackup
