// The Windows program as a real process: it shows its dialog once with the report of this machine
// in its box, a second start ends at once, Copy puts the report on the clipboard, the installer
// keeps it away, and the close box ends it with 0.
// Before the system's header, whose macros take the names of its wait results.
#include "platform/mutex/named_mutex.h"

#include "sysinfo/app/win_report_dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/clipboard/clipboard.h"
#include "platform/core/utf8_wide_win.h"
#include "platform/process/process.h"
#include "platform/ui/messages.h"
#include "suite/startup/suite_mutex_table.h"
#include "sysinfo/commons/ui_language.h"
#include "sysinfo/testing/report_shape.h"
#include "sysinfo/tool/tool_strings.h"
#include "testsupport/utf8_path.h"
#include "testsupport/wait_until.h"

namespace orvyn::sysinfo {
namespace {

using platform::NamedMutex;
using suite::SuiteMutexTable;

// The diagnostics under Wine on a loaded machine take their time.
constexpr uint32_t kBoundMs = 60000;
constexpr UINT kMessageBoundMs = 10000;

bool WaitFor(const std::function<bool()>& done) {
  return testsupport::WaitUntil(done, std::chrono::milliseconds(kBoundMs),
                                std::chrono::milliseconds(50));
}

// Another process's window text, through the system's own copy of it.
std::wstring RemoteText(HWND window) {
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kMessageBoundMs,
                             &length))
    return std::wstring();
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, kMessageBoundMs, &copied))
    return std::wstring();
  text.resize(copied);
  return text;
}

std::string Utf8(const std::u16string& text) {
  return platform::Utf8FromWide(
      std::wstring_view(reinterpret_cast<const wchar_t*>(text.data()), text.size()));
}

// The tool's dialog of this title, once it is on screen.
HWND ShownDialog(const std::u16string& title) {
  HWND dialog = ::FindWindowW(L"#32770", reinterpret_cast<const wchar_t*>(title.c_str()));
  return dialog && ::IsWindowVisible(dialog) ? dialog : nullptr;
}

// Ends a tool that still runs when the test ends, so a check that ends the test early leaves no
// window behind.
struct StopAtEnd {
  platform::Process& process;
  ~StopAtEnd() {
    if (!process.Wait(0))
      process.Kill();
  }
};

class ToolProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program chooses as the test does: the boot configuration, else the system's language.
    SelectUiLanguage();
    m_title = LoadLocalizedString(IDS_SYSINFO_TITLE);
  }

  platform::ProcessStart Start() { return platform::StartProcess({ORVYNSYSINFO_PATH}); }

  std::u16string m_title;
};

TEST_F(ToolProcessTest, ShowsThisMachinesReportOnceCopiesItAndEndsWithZeroOnTheCloseBox) {
  platform::ProcessStart first = Start();
  ASSERT_TRUE(first.Started());
  const StopAtEnd stopFirst{first.process};
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = ShownDialog(m_title)) != nullptr; }))
      << "the report dialog did not appear";
  EXPECT_TRUE(NamedMutex::Exists(SuiteMutexTable::Name(suite::SUITE_MUTEX_BOOT_COMMON)));
  EXPECT_EQ(platform::Utf8FromWide(RemoteText(::GetDlgItem(dialog, IDC_COPY_TO_CLIPBOARD))),
            Utf8(LoadLocalizedString(IDS_COPY_BUTTON)));

  // The box holds the whole report, each line ending in CR LF.
  const std::string box = platform::Utf8FromWide(RemoteText(::GetDlgItem(dialog, IDC_REPORT_EDIT)));
  std::string report;
  for (size_t i = 0; i < box.size(); ++i) {
    if (box[i] == '\r' && i + 1 < box.size() && box[i + 1] == '\n')
      continue;
    if (box[i] == '\n' && (i == 0 || box[i - 1] != '\r'))
      ADD_FAILURE() << "a line feed without its carriage return at " << i;
    report += box[i];
  }
  const testing::ReportShape shape = testing::CheckReportShape(report);
  for (const auto& fault : shape.faults)
    ADD_FAILURE() << fault;
  ASSERT_TRUE(shape.faults.empty()) << report;
  char id[16];
  std::snprintf(id, sizeof(id), "\t%08lX", static_cast<unsigned long>(first.process.Id()));
  bool listsItself = false;
  for (const auto& line : shape.sections.at("Proccess Information"))
    listsItself =
        listsItself || line.find("orvynsysinfo.exe" + std::string(id)) != std::string::npos;
  EXPECT_TRUE(listsItself) << report;

  platform::ProcessStart second = Start();
  ASSERT_TRUE(second.Started());
  const StopAtEnd stopSecond{second.process};
  EXPECT_EQ(second.process.Wait(kBoundMs), 0);
  EXPECT_FALSE(first.process.Wait(0));  // the first one still shows its report

  // Copy: the report alone on the clipboard, the notice at the end of the box.
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutW(dialog, platform::WM_COMMAND, IDC_COPY_TO_CLIPBOARD, 0, SMTO_ABORTIFHUNG,
                        kMessageBoundMs, &ignored);
  EXPECT_EQ(platform::GetClipboardText(), report);
  const std::string notice = "\r\nクリップボードにコピーしました。\r\n";
  EXPECT_EQ(platform::Utf8FromWide(RemoteText(::GetDlgItem(dialog, IDC_REPORT_EDIT))),
            box + notice);

  ::PostMessageW(dialog, platform::WM_CLOSE, 0, 0);
  EXPECT_EQ(first.process.Wait(kBoundMs), 0);
  EXPECT_FALSE(NamedMutex::Exists(SuiteMutexTable::Name(suite::SUITE_MUTEX_SYSINFO)));
}

TEST_F(ToolProcessTest, WhileTheInstallerRunsItShowsNothing) {
  NamedMutex installer;
  ASSERT_TRUE(installer.Create(SuiteMutexTable::Name(suite::SUITE_MUTEX_INST_COMMON)));
  platform::ProcessStart tool = Start();
  ASSERT_TRUE(tool.Started());
  const StopAtEnd stop{tool.process};
  EXPECT_EQ(tool.process.Wait(kBoundMs), 0);
  EXPECT_EQ(ShownDialog(m_title), nullptr);
}

// The 32-bit tool on a 64-bit system hands over to its 64-bit build beside it, whose report is
// the one shown: the dialog's process lists itself as the 64-bit file.
TEST_F(ToolProcessTest, UnderWow64ThePlayerSeesTheReportOfThe64BitBuild) {
#ifndef ORVYNSYSINFO64_PATH
  GTEST_SKIP() << "only the 32-bit build hands over to a 64-bit one";
#else
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("orvyn-sysinfo-wow64-" + std::to_string(::GetCurrentProcessId()));
  std::filesystem::create_directories(folder);
  const std::string tool32 = testsupport::Utf8Text(folder / "orvynsysinfo.exe");
  std::filesystem::copy_file(testsupport::Utf8Path(ORVYNSYSINFO_PATH),
                             testsupport::Utf8Path(tool32),
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(testsupport::Utf8Path(ORVYNSYSINFO64_PATH),
                             folder / "orvynsysinfo64.exe",
                             std::filesystem::copy_options::overwrite_existing);
  struct RemoveAtEnd {
    std::filesystem::path folder;
    ~RemoveAtEnd() {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  } removeAtEnd{folder};

  platform::ProcessStart tool = platform::StartProcess({tool32});
  ASSERT_TRUE(tool.Started());
  const StopAtEnd stopTool{tool.process};
  // The 32-bit process ends with 0 once its 64-bit build runs.
  EXPECT_EQ(tool.process.Wait(kBoundMs), 0);
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = ShownDialog(m_title)) != nullptr; }))
      << "the 64-bit build's dialog did not appear";
  DWORD owner = 0;
  ::GetWindowThreadProcessId(dialog, &owner);
  HANDLE handle = ::OpenProcess(PROCESS_ALL_ACCESS, FALSE, owner);
  ASSERT_NE(handle, nullptr);
  BOOL shownUnderWow64 = TRUE;
  const BOOL asked = ::IsWow64Process(handle, &shownUnderWow64);
  platform::Process shown(owner, handle);
  const StopAtEnd stopShown{shown};
  EXPECT_NE(owner, tool.process.Id());
  ASSERT_TRUE(asked);
  EXPECT_FALSE(shownUnderWow64);

  const std::string box = platform::Utf8FromWide(RemoteText(::GetDlgItem(dialog, IDC_REPORT_EDIT)));
  char id[16];
  std::snprintf(id, sizeof(id), "\t%08lX", static_cast<unsigned long>(owner));
  EXPECT_NE(box.find("orvynsysinfo64.exe" + std::string(id)), std::string::npos) << box;

  ::PostMessageW(dialog, platform::WM_CLOSE, 0, 0);
  EXPECT_EQ(shown.Wait(kBoundMs), 0);
#endif
}

}  // namespace
}  // namespace orvyn::sysinfo
