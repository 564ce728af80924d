// The report dialog on the system's own windows: its texts, the report with CR LF in its box, Copy
// (the report alone on the clipboard, a notice in the box each time), and the ways it ends.
#include "sysinfo/app/win_report_dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/clipboard/clipboard.h"
#include "platform/core/utf8_wide_win.h"
#include "platform/ui/messages.h"
#include "sysinfo/app/platform_clipboard_writer.h"
#include "sysinfo/commons/ui_language.h"

namespace orvyn::sysinfo {
namespace {

constexpr char kReport[] =
    "\n\n-=-=-=-=-=-=- System Information -=-=-=-=-=-=-\n\n"
    "SYSTEM_OS\tExample OS\nSYSTEM_CPU\tExample CPU\n";

// Serves what is waiting for the dialog's thread, as its loop would, for a bounded time.
void Pump(HWND dialog) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  MSG message;
  while (std::chrono::steady_clock::now() < end) {
    if (!::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::Sleep(10);
      continue;
    }
    if (!::IsDialogMessageW(dialog, &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
}

std::string Text(HWND window) {
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), text.size())));
  return platform::Utf8FromWide(text);
}

std::string ItemText(HWND dialog, int id) {
  return Text(::GetDlgItem(dialog, id));
}

class ReportWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { SetUiLanguage(UI_LANG_ENGLISH); }

  PlatformClipboardWriter clipboard;
  WinReportDialog window{::GetModuleHandleW(nullptr)};
  SystemInfoDialog dialog{window, clipboard, [] { return foundation::Utf8String(kReport); }};
};

TEST_F(ReportWindowTest, TwoCopiesLeaveTheBareReportOnTheClipboardAndTwoNoticesInTheBox) {
  ASSERT_TRUE(window.Create(dialog));
  window.Show();
  Pump(window.Window());
  EXPECT_EQ(Text(window.Window()), "System Information");
  EXPECT_EQ(ItemText(window.Window(), IDC_COPY_TO_CLIPBOARD), "Copy to Clipboard");
  EXPECT_EQ(ItemText(window.Window(), IDOK), "OK");
  // A line of key, tab and value shows as a line ending in CR LF.
  EXPECT_NE(ItemText(window.Window(), IDC_REPORT_EDIT).find("SYSTEM_OS\tExample OS\r\n"),
            std::string::npos);

  for (int i = 0; i < 2; ++i) {
    ::SendMessageW(::GetDlgItem(window.Window(), IDC_COPY_TO_CLIPBOARD), BM_CLICK, 0, 0);
    Pump(window.Window());
  }
  EXPECT_EQ(platform::GetClipboardText(), std::string(kReport));
  const std::string notice = "\r\nクリップボードにコピーしました。\r\n";
  const std::string box = ItemText(window.Window(), IDC_REPORT_EDIT);
  ASSERT_GE(box.size(), 2 * notice.size());
  EXPECT_EQ(box.substr(box.size() - 2 * notice.size()), notice + notice);
  EXPECT_FALSE(window.IsEnded());

  ::SendMessageW(::GetDlgItem(window.Window(), IDOK), BM_CLICK, 0, 0);
  Pump(window.Window());
  EXPECT_TRUE(window.IsEnded());
  EXPECT_FALSE(::IsWindowVisible(window.Window()));
}

TEST(ReportWindow, TheCloseBoxAndEscapeEndTheDialog) {
  SetUiLanguage(UI_LANG_ENGLISH);
  PlatformClipboardWriter clipboard;
  for (bool escape : {false, true}) {
    WinReportDialog window(::GetModuleHandleW(nullptr));
    SystemInfoDialog dialog(window, clipboard, [] { return foundation::Utf8String(kReport); });
    ASSERT_TRUE(window.Create(dialog));
    window.Show();
    Pump(window.Window());
    if (escape) {
      HWND ok = ::GetDlgItem(window.Window(), IDOK);
      ::PostMessageW(ok, platform::WM_KEYDOWN, VK_ESCAPE, 0);
    } else {
      ::PostMessageW(window.Window(), platform::WM_CLOSE, 0, 0);
    }
    Pump(window.Window());
    EXPECT_TRUE(window.IsEnded()) << (escape ? "escape" : "close box");
  }
}

}  // namespace
}  // namespace orvyn::sysinfo
