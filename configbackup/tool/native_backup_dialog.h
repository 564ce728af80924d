#pragma once
// The tool in the compatibility wrapper's native dialog: the same texts and actions, its own file
// picker, and a check box whose state the wrapper keeps.
#include <optional>
#include <string>

#include "configbackup/tool/backup_actions.h"
#include "platform/core/clock.h"
#include "platform/wrapper/wrapper_entry_points.h"

namespace orvyn::configbackup {

// The wrapper's file picker: the chosen path whole (it may be longer than the Windows pickers
// allow), nothing unless the wrapper answers that a file was chosen.
class WrapperArchivePicker final : public ArchivePicker {
 public:
  explicit WrapperArchivePicker(platform::WrapperEntryPoints& wrapper) : m_wrapper(wrapper) {}
  std::optional<std::string> PickArchive(OwnerWindow owner, PickerMode mode,
                                         const std::u16string& title) override;

 private:
  platform::WrapperEntryPoints& m_wrapper;
};

class NativeBackupDialog {
 public:
  // The actions' picker is the wrapper's own.
  NativeBackupDialog(platform::WrapperEntryPoints& wrapper, BackupActions& actions)
      : m_wrapper(wrapper), m_actions(actions) {}
  ~NativeBackupDialog() { DestroyNativeBackupDialog(); }
  NativeBackupDialog(const NativeBackupDialog&) = delete;
  NativeBackupDialog& operator=(const NativeBackupDialog&) = delete;

  // Builds the dialog; a button that cannot be added destroys it again (Dialog() is then 0).
  void BuildNativeBackupDialog();
  // Close ends the loop; Backup and Restore end it after a success; the check box does nothing.
  void OnNativeBackupButton(platform::WrapperItem id);
  void RunNativeDialogLoop(platform::Sleeper& sleeper);
  void DestroyNativeBackupDialog();

  platform::WrapperItem Dialog() const { return m_dialog; }
  platform::WrapperItem CheckBox() const { return m_checkBox; }
  bool Done() const { return m_done; }

 private:
  platform::WrapperEntryPoints& m_wrapper;
  BackupActions& m_actions;
  platform::WrapperItem m_dialog = 0;
  platform::WrapperItem m_backupButton = 0;
  platform::WrapperItem m_restoreButton = 0;
  platform::WrapperItem m_checkBox = 0;
  platform::WrapperItem m_closeButton = 0;
  bool m_done = false;
};

}  // namespace orvyn::configbackup
