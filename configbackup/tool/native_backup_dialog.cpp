/*
 * Offers backup and restore through a dialog made of wrapper calls. Building it stores the item
 * ids the wrapper hands back; the button callback compares a pressed id with them, runs the shared
 * actions and sets m_done, which goes to the loop together with the dialog. Destroying it zeroes
 * the ids and m_done.
 */
#include "configbackup/tool/native_backup_dialog.h"

#include "configbackup/archive/exact_utf8.h"
#include "configbackup/tool/tool_strings.h"
#include "sysinfo/commons/native_dialog_loop.h"

namespace orvyn::configbackup {
namespace {

// The wrapper's own layout numbers; only the ids it answers mean anything to the tool.
constexpr int32_t kDialogWidth = 600;
constexpr int32_t kDialogKind = 8;
constexpr int32_t kTitleTextKind = 0;
constexpr int32_t kBodyTextKind = 1;
constexpr int32_t kPushButtonKind = 12;
constexpr int32_t kCheckBoxKind = 52;
constexpr int32_t kCloseButtonKind = 13;
constexpr int32_t kPickerOpen = 0;
constexpr int32_t kPickerSave = 1;
constexpr int32_t kPickerChose = 2;

}  // namespace

std::optional<std::string> WrapperArchivePicker::PickArchive(OwnerWindow, PickerMode mode,
                                                             const std::u16string& title) {
  platform::Utf16String path;
  const int32_t answer =
      m_wrapper.TGShowFilePickerDialogW(title, mode == PickerMode::Save ? kPickerSave : kPickerOpen,
                                        u"*.fea", u"ORVYNconf.fea", 0, path);
  // Both tests count: a path that comes with another answer is ignored, and a "chosen" answer with
  // an empty path is taken as a cancel.
  if (answer != kPickerChose || path.empty())
    return std::nullopt;
  return ExactUtf8FromUtf16(path);
}

void NativeBackupDialog::BuildNativeBackupDialog() {
  m_done = false;
  m_dialog = m_wrapper.TGDlgCreate(kDialogWidth, kDialogKind, 0);
  if (m_dialog == 0)
    return;
  // The callback keeps this object's address, so the object must stay in place while the dialog
  // lives.
  auto onButton = [this](platform::WrapperItem id) { OnNativeBackupButton(id); };
  auto addButton = [&](int32_t kind, uint32_t textBaseId) {
    return m_wrapper.TGDlgAddButtonW(m_dialog, kind, LoadLocalizedString(textBaseId), onButton, 0);
  };
  m_wrapper.TGDlgAddTextW(m_dialog, kTitleTextKind, LoadLocalizedString(IDS_TOOL_TITLE), 0);
  m_wrapper.TGDlgAddTextW(m_dialog, kBodyTextKind, LoadLocalizedString(IDS_INFO_TOP), 0);
  m_wrapper.TGDlgAddBreak(m_dialog, 0);
  m_wrapper.TGDlgAddBreak(m_dialog, 0);
  m_wrapper.TGDlgAddSeparator(m_dialog, 0);
  m_wrapper.TGDlgAddTextW(m_dialog, kBodyTextKind, LoadLocalizedString(IDS_INFO_BACKUP), 0);
  m_wrapper.TGDlgAddBreak(m_dialog, 0);
  m_wrapper.TGDlgAddBreak(m_dialog, 0);
  m_backupButton = addButton(kPushButtonKind, IDS_BACKUP_BUTTON);
  // From ids of 0, a refused button leaves its own id at 0 and the later groups are skipped. If
  // the check box fails, Restore and Close stay 0 too, so the single test of the close button at
  // the end catches a failure of any of the four.
  if (m_backupButton != 0) {
    m_wrapper.TGDlgAddSeparator(m_dialog, 0);
    m_wrapper.TGDlgAddTextW(m_dialog, kBodyTextKind, LoadLocalizedString(IDS_INFO_RESTORE), 0);
    m_wrapper.TGDlgAddBreak(m_dialog, 0);
    m_wrapper.TGDlgAddBreak(m_dialog, 0);
    m_checkBox = addButton(kCheckBoxKind, IDS_NO_OVERWRITE_OLDER);
  }
  if (m_checkBox != 0) {
    m_wrapper.TGDlgAddBreak(m_dialog, 0);
    m_restoreButton = addButton(kPushButtonKind, IDS_RESTORE_BUTTON);
  }
  if (m_restoreButton != 0) {
    m_wrapper.TGDlgAddSeparator(m_dialog, 0);
    m_closeButton = addButton(kCloseButtonKind, IDS_CLOSE_BUTTON);
  }
  if (m_closeButton == 0)
    DestroyNativeBackupDialog();
}

void NativeBackupDialog::OnNativeBackupButton(platform::WrapperItem id) {
  // A button that was not added also has id 0 and would match below.
  if (id == 0)
    return;
  if (id == m_closeButton) {
    m_done = true;
  } else if (id == m_backupButton) {
    // Owner 0 stands for no platform window. A result other than 1 leaves the dialog open for
    // another try.
    if (m_actions.DoBackup(0) == 1)
      m_done = true;
  } else if (id == m_restoreButton) {
    const platform::WrapperItem checkBox = m_checkBox;
    // The box is read through a callback, so the state used is the one at the moment DoRestore
    // asks.
    if (m_actions.DoRestore(0, [this, checkBox] {
          return m_wrapper.TGDlgGetButtonCheckedState(checkBox) != 0;
        }) == 1) {
      m_done = true;
    }
  }
}

void NativeBackupDialog::RunNativeDialogLoop(platform::Sleeper& sleeper) {
  sysinfo::RunNativeDialogLoop(m_wrapper, m_dialog, m_done, sleeper);
}

void NativeBackupDialog::DestroyNativeBackupDialog() {
  if (m_dialog != 0)
    m_wrapper.TGDlgDestroy(m_dialog);
  // With the ids at 0 a second call does not reach the wrapper, so the destructor may follow an
  // earlier destroy. Done() must be read before this, as its answer is lost here.
  m_dialog = 0;
  m_backupButton = 0;
  m_restoreButton = 0;
  m_checkBox = 0;
  m_closeButton = 0;
  m_done = false;
}

}  // namespace orvyn::configbackup
