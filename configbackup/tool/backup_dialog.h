#pragma once
// The logic of the tool's dialog: its texts at start, the check box checked, Backup and Restore
// (a success closes the tool, a cancel or failure leaves it open) and Close. The window itself is
// a view that the shell provides.
#include <cstdint>
#include <string>

#include "configbackup/tool/backup_actions.h"

namespace orvyn::configbackup {

inline constexpr int32_t IDD_CONFIGBACKUP = 130;
inline constexpr int32_t IDOK = 1;
inline constexpr int32_t IDCANCEL = 2;
inline constexpr int32_t IDC_BACKUP = 1001;
inline constexpr int32_t IDC_RESTORE = 1002;
inline constexpr int32_t IDC_INFO_BACKUP = 1003;
inline constexpr int32_t IDC_INFO_RESTORE = 1004;
inline constexpr int32_t IDC_INFO_TOP = 1005;
inline constexpr int32_t IDC_NO_OVERWRITE_OLDER = 1006;

class BackupDialogView {
 public:
  virtual ~BackupDialogView() = default;
  virtual void SetCaption(const std::u16string& text) = 0;
  virtual void SetItemText(int32_t controlId, const std::u16string& text) = 0;
  virtual void SetChecked(int32_t controlId, bool checked) = 0;
  virtual bool IsChecked(int32_t controlId) = 0;
  virtual void EndDialog(int32_t result) = 0;
  // The dialog's window, the owner of its boxes and pickers.
  virtual OwnerWindow Window() = 0;
};

class BackupDialog {
 public:
  BackupDialog(BackupDialogView& view, BackupActions& actions) : m_view(view), m_actions(actions) {}

  void OnInitDialog();
  // False for a command the dialog does not handle.
  bool OnCommand(int32_t id);

 private:
  BackupDialogView& m_view;
  BackupActions& m_actions;
};

}  // namespace orvyn::configbackup
