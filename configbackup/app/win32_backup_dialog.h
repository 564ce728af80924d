#pragma once
// Windows only: the tool's dialog as the system's own dialog, built from the table of its controls
// (376 x 196 dialog units in "MS Shell Dlg" 8 pt). It runs modeless in a loop of its own, which
// serves the dialog's keys as a modal dialog's loop would, so a test can hold it and look at it.
#include "platform/dialogs/win32_dialogs_api.h"

#include <cstdint>
#include <string>

#include "configbackup/tool/backup_dialog.h"

namespace orvyn::configbackup {

class Win32BackupDialog final : public BackupDialogView {
 public:
  Win32BackupDialog() = default;
  ~Win32BackupDialog() override;
  Win32BackupDialog(const Win32BackupDialog&) = delete;
  Win32BackupDialog& operator=(const Win32BackupDialog&) = delete;

  // Makes the dialog, still hidden, and runs the logic's OnInitDialog; false when the system
  // refuses it.
  bool Create(BackupDialog& logic);
  void Show();
  // Shows the dialog and serves it until the logic ends it: the result given to EndDialog. A quit
  // request of the thread ends it too, and is left for the thread's own loop.
  int32_t Run();
  bool IsEnded() const { return m_ended; }
  int32_t Result() const { return m_result; }
  HWND NativeWindow() const { return m_window; }

  void SetCaption(const std::u16string& text) override;
  void SetItemText(int32_t controlId, const std::u16string& text) override;
  void SetChecked(int32_t controlId, bool checked) override;
  bool IsChecked(int32_t controlId) override;
  void EndDialog(int32_t result) override;
  OwnerWindow Window() override;

 private:
  friend INT_PTR CALLBACK BackupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  BackupDialog* m_logic = nullptr;
  HWND m_window = nullptr;
  bool m_ended = false;
  int32_t m_result = 0;
};

}  // namespace orvyn::configbackup
