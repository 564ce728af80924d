#pragma once
// Windows only: the report dialog on screen, the program's dialog resource 101 with its read-only
// report box, Copy and OK. Every command goes to the dialog's logic; it runs until that logic ends
// it.
#include "platform/ui/win32_api.h"
// The system's header names the two standard button ids as macros; the tool's header names them as
// constants of the same values.
#undef IDOK
#undef IDCANCEL

#include <cstdint>
#include <string>

#include "sysinfo/tool/report_dialog.h"

namespace orvyn::sysinfo {

class WinReportDialog : public ReportDialogView {
 public:
  explicit WinReportDialog(HINSTANCE instance);
  ~WinReportDialog() override;
  WinReportDialog(const WinReportDialog&) = delete;
  WinReportDialog& operator=(const WinReportDialog&) = delete;

  // Builds the dialog for this logic, which fills it (report included) before it is shown; false
  // when the dialog cannot be made.
  bool Create(SystemInfoDialog& logic);
  void Show();
  // Shows the dialog and serves it until the logic ends it; the result given to EndDialog.
  int32_t Run();
  bool IsEnded() const { return m_ended; }
  HWND Window() const { return m_dialog; }

  void SetCaption(const std::u16string& text) override;
  void SetItemText(int32_t controlId, const std::u16string& text) override;
  std::u16string GetItemText(int32_t controlId) override;
  void ShowEndOfText(int32_t controlId) override;
  void EndDialog(int32_t result) override;

 private:
  static INT_PTR CALLBACK SystemInfoDialogProc(HWND dialog, UINT message, WPARAM wParam,
                                               LPARAM lParam);
  void SetSmallIcon();

  HINSTANCE m_instance;
  SystemInfoDialog* m_logic = nullptr;
  HWND m_dialog = nullptr;
  HICON m_smallIcon = nullptr;
  bool m_ended = false;
  int32_t m_result = 0;
};

}  // namespace orvyn::sysinfo
