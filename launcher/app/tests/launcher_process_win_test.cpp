// The Windows launcher as the boot program starts it, on the desktop, against the host build's
// local publisher: its skinned window and the page host in it come up. The system's page control
// here has no page engine, so the start page cannot show: the launcher says so and ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "launcher/app/tests/launcher_process_run_win.h"
#include "suite/publisher/publisher_addresses.h"
#include "suite/starttoken/start_token.h"
#include "suite/timeline/timeline.h"
#include "testsupport/scoped_env.h"
#include "testsupport/utf8_path.h"
#include "testsupport/wait_until.h"
#include "tools/publisher/publisher_process.h"
#include "updater/harness/updater_run.h"

// Last: the system's header names macros that other headers' names are.
#include "platform/ui/win32_api.h"

namespace orvyn::launcher::testing {
namespace {

namespace fs = std::filesystem;
using updater::harness::UpdaterProcess;
using updater::harness::UpdaterSandbox;

inline constexpr uint32_t RUN_BOUND_MS = 60000;
inline constexpr const wchar_t* LAUNCHER_CLASS = L"ORVYNLauncher";

class LauncherWindows : public LauncherProcessRun {
 protected:
  LauncherWindows() : LauncherProcessRun(ORVYNLAUNCHER_PATH, Publisher()) {}

  static tools::PublisherProcessOptions Publisher() {
    tools::PublisherProcessOptions options;
    options.program = ORVYN_PUBLISHER_PROGRAM;
    return options;
  }

  std::vector<std::string> LauncherSteps() const {
    std::vector<std::string> steps;
    for (const auto& event : suite::ReadTimeline(TimelinePath())) {
      if (event.program == suite::TIMELINE_LAUNCHER)
        steps.push_back(event.event);
    }
    return steps;
  }
};

// The launcher's own window of this run: the top window of its class that the process owns.
HWND LauncherWindowOf(platform::ProcessId process) {
  for (HWND window = ::FindWindowExW(nullptr, nullptr, LAUNCHER_CLASS, nullptr); window != nullptr;
       window = ::FindWindowExW(nullptr, window, LAUNCHER_CLASS, nullptr)) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == static_cast<DWORD>(process))
      return window;
  }
  return nullptr;
}

TEST_F(LauncherWindows, TheSkinnedWindowAndItsPageHostComeUpAndAStartPageThatCannotShowEndsIt) {
  UpdaterProcess& launcher = StartLauncher();
  HWND window = nullptr;
  HWND host = nullptr;
  RECT frame{};
  ULONG_PTR classStyle = 0;
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] {
        window = LauncherWindowOf(launcher.Id());
        host = window != nullptr ? ::GetWindow(window, GW_CHILD) : nullptr;
        if (host != nullptr) {
          ::GetWindowRect(window, &frame);
          classStyle = ::GetClassLongPtrW(window, GCL_STYLE);
        }
        return host != nullptr || !launcher.StaysRunningFor(0);
      },
      std::chrono::milliseconds(RUN_BOUND_MS), std::chrono::milliseconds(20)));
  // The page host is a child of the main window, which keeps the skin's size.
  ASSERT_NE(host, nullptr) << ::testing::PrintToString(LauncherSteps());
  EXPECT_EQ(frame.right - frame.left, 1024);
  EXPECT_EQ(frame.bottom - frame.top, 604);
  // Its class redraws the whole window when the size changes.
  EXPECT_EQ(classStyle, static_cast<ULONG_PTR>(CS_HREDRAW | CS_VREDRAW));

  const auto exitCode = launcher.Wait(RUN_BOUND_MS);
  ASSERT_TRUE(exitCode.has_value()) << ::testing::PrintToString(LauncherSteps());
  EXPECT_EQ(*exitCode, 0);
  const auto boxes = m_sandbox.ShownBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].textId, 414);
  EXPECT_EQ(boxes[0].captionId, 413);
  const std::vector<std::string> steps = LauncherSteps();
  const std::vector<std::string> expected = {"start", "window-created", "closing"};
  auto next = steps.begin();
  for (const std::string& step : expected) {
    next = std::find(next, steps.end(), step);
    ASSERT_NE(next, steps.end()) << step << " in " << ::testing::PrintToString(steps);
  }
}

// A shortcut set to start the program minimised: the launcher's window comes up as its starter
// asked, minimised and not taking the foreground.
TEST_F(LauncherWindows, TheWindowIsShownAsItsStarterAsked) {
  UpdaterProcess& launcher = StartLauncher(SW_SHOWMINNOACTIVE);
  HWND window = nullptr;
  bool minimised = false;
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] {
        window = LauncherWindowOf(launcher.Id());
        if (window != nullptr && ::IsWindowVisible(window)) {
          minimised = ::IsIconic(window) != FALSE;
          return true;
        }
        window = nullptr;
        return !launcher.StaysRunningFor(0);
      },
      std::chrono::milliseconds(RUN_BOUND_MS), std::chrono::milliseconds(20)));
  ASSERT_NE(window, nullptr) << ::testing::PrintToString(LauncherSteps());
  EXPECT_TRUE(minimised);
  launcher.Kill();
}

// The program file as Explorer and the task bar read it: the skin's icon under the number the
// launcher's window class names, and a version resource naming the installed file.
TEST(LauncherProgramFile, CarriesTheSkinsIconAndNamesItsInstalledFile) {
  const std::wstring path = testsupport::Utf8Path(ORVYNLAUNCHER_PATH).wstring();
  const HMODULE file = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(file, nullptr);
  EXPECT_NE(::FindResourceW(file, MAKEINTRESOURCEW(186), MAKEINTRESOURCEW(14)), nullptr);
  ::FreeLibrary(file);

  std::vector<char> version(::GetFileVersionInfoSizeW(path.c_str(), nullptr));
  ASSERT_FALSE(version.empty());
  ASSERT_TRUE(
      ::GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(version.size()), version.data()));
  wchar_t* name = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(version.data(), L"\\StringFileInfo\\040904B0\\OriginalFilename",
                               reinterpret_cast<void**>(&name), &length));
  EXPECT_EQ(std::wstring(name), L"orvynlauncher64.exe");
}

}  // namespace
}  // namespace orvyn::launcher::testing
