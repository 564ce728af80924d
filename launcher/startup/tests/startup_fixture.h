/*
 * Lets a test drive one whole launcher start inside the test process. The fixture lays out a small
 * install in a temporary folder; its Run builds an argument list, hands LauncherStartup the fakes
 * and keeps the settings meant for the window. A test sets the fakes' plain fields before Run to
 * choose the outcome and reads the recorded calls afterwards. Context, sheets, fakes and folder
 * live as long as the fixture, so a second Run in one test starts from what the first left,
 * counters included.
 */
#pragma once
// The launcher start-up's fakes and fixture: the shell, the boxes and the process's environment
// answered in place of the system, and a run with a fresh start token.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>

#include "foundation/args/encoded_arguments.h"
#include "foundation/errors/error_code_stack.h"
#include "foundation/system/path_helper.h"
#include "launcher/core/tests/temp_folder.h"
#include "launcher/startup/launch_arguments.h"
#include "launcher/startup/launch_mode.h"
#include "launcher/startup/launcher_configs.h"
#include "launcher/startup/launcher_startup.h"
#include "platform/fs/short_path.h"
#include "sheets/messages/boot_messages.h"
#include "suite/timeline/timeline.h"
#include "testsupport/scoped_env.h"

namespace orvyn::launcher::testing {

inline std::u16string Wide(const std::string& text) {
  std::u16string wide;
  foundation::Utf8String(text.c_str()).ToWideString(wide);
  return wide;
}

// Paths below the program's folder, as the launcher spells them: with forward slashes.
inline std::u16string Forward(const std::string& text) {
  std::u16string wide = Wide(text);
  foundation::PathHelper::ToForwardSlashes(wide);
  return wide;
}

// tm counts years from 1900 and months from 0, so At(2025, 12, 31, 23, 59) holds tm_year 125 and
// tm_mon 11. tm_isdst stays 0, which matters to mktime in Run.
inline std::tm At(int year, int month, int day, int hour, int minute) {
  std::tm time{};
  time.tm_year = year - 1900;
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = minute;
  return time;
}

// The clock must be the one the launcher decodes with, because the text expires: read two minutes
// later by that clock, it yields no token.
inline std::string Encoded(const platform::Clock& clock, const std::string& token,
                           const std::string& userPath) {
  foundation::EncodedArguments arguments(clock);
  arguments.SetText("ExecuteArg", token);
  arguments.SetText("UserPath", userPath);
  return arguments.Encode();
}

class FakeShell final : public LauncherShell {
 public:
  bool CreateLauncherWindow(const LauncherWindowSettings& settings) override {
    created = settings;
    // The code stands for the window's own error. The launcher adds 11004 after it, so a failed
    // creation shows the codes 30402, 11004 in that order.
    if (!createResult)
      foundation::ErrorCodeStack::Push(30402);
    return createResult;
  }
  platform::WindowHandle MainWindow() const override { return 0x77; }
  // Returns as soon as onRun has, so the launcher goes straight on to its clean-up. onRun is where
  // a test can look at what holds while the window is up.
  void ShowAndRun(int showState) override {
    shownWith = showState;
    if (onRun)
      onRun();
  }
  void Shutdown() override { ++shutdowns; }
  void UnregisterWindowClass() override { ++unregistered; }
  bool createResult = true;
  std::function<void()> onRun;  // while the message loop would run
  LauncherWindowSettings created;
  int shownWith = -1;
  int shutdowns = 0;
  int unregistered = 0;
};

class FakeBoxes final : public SheetBoxes {
 public:
  int ShowSheetMessageBox(int32_t textId, int32_t captionId, const sheets::MessageArgumentList*,
                          const sheets::MessageArgumentList*, platform::WindowHandle,
                          uint32_t) override {
    shown.push_back({textId, captionId, {}});
    return 1;
  }
  int ShowSheetErrorDetailBox(int32_t textId, int32_t captionId, const sheets::MessageArgumentList*,
                              const sheets::MessageArgumentList*, platform::WindowHandle,
                              uint32_t) override {
    std::vector<int> codes;
    // Pop gives the newest code first, so each goes in front of the others and the list runs from
    // oldest to newest. Emptying the stack also keeps these codes out of the next run's box.
    while (!foundation::ErrorCodeStack::IsEmpty())
      codes.insert(codes.begin(), foundation::ErrorCodeStack::Pop());
    shown.push_back({textId, captionId, codes});
    return 1;
  }
  struct Shown {
    int32_t textId;
    int32_t captionId;
    std::vector<int> codes;
  };
  std::vector<Shown> shown;
};

class FakeEnvironment final : public StartupEnvironment {
 public:
  bool IsInstallerRunning() override { return installerRunning; }
  void HoldBootCommonMutex() override { held = true; }
  void StartPatchClient() override { ++clientStarts; }
  void ShutdownPatchClient() override { ++clientShutdowns; }
  int DetectLanguage() override { return 3; }
  int DetectRegion() override { return 3; }
  std::u16string ModulePath() override { return modulePath; }
  std::u16string DefaultUserFolder() override { return userFolder; }
  std::optional<std::u16string> ShortPathName(std::u16string_view path) override {
    // Recorded before the answer is known, so a path without a short form is listed too.
    asked.emplace_back(path);
    return shortPath ? shortPath(path) : platform::fs::ShortPathName(path);
  }
  std::optional<std::tm> LocalTime() override { return now; }
  std::optional<std::string> LaunchModeVariable() override { return launchMode; }
  bool AcquireLauncherMutex() override { return mutexFree; }
  void ReleaseLauncherMutex() override { ++mutexReleases; }

  bool installerRunning = false;
  bool held = false;
  int clientStarts = 0;
  int clientShutdowns = 0;
  std::u16string modulePath;
  std::u16string userFolder;
  // Answers for the short forms in place of the system's; the paths asked for.
  std::function<std::optional<std::u16string>(std::u16string_view)> shortPath;
  std::vector<std::u16string> asked;
  // Both the launcher's local time and the token made in Run start from this value, so changing it
  // moves the two together.
  std::tm now = At(2025, 12, 31, 23, 59);
  // No value means the variable is not set; an empty string is a set variable and gives an empty
  // launch mode.
  std::optional<std::string> launchMode;
  bool mutexFree = true;
  int mutexReleases = 0;
};

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() {
    m_root.Write("boot/orvynboot.ver", "2020.01.01.0000.0000");
    m_root.Write("boot/orvynupdater64.exe", "updater");
    m_environment.modulePath = Wide(m_root / "boot/orvynlauncher64.exe");
    // Only named here, not created, so a test can tell from the missing folder that a refused
    // start wrote nothing.
    m_environment.userFolder = Wide(m_root / "docs/My Games/HALCYON - Tidewake");
  }
  ~StartupTest() override { foundation::ErrorCodeStack::Clear(); }

  // How the launcher was asked to show its window: minimised, not activated
  // (SW_SHOWMINNOACTIVE), which no window takes unless it is handed on.
  static constexpr int START_SHOW_STATE = 7;

  // The token is tokenMinuteOffset minutes old. Without arguments only the program's path is
  // passed, and the start is refused for want of a token.
  int Run(int32_t tokenMinuteOffset = 0, bool withArguments = true,
          const std::string& userPath = "") {
    std::tm made = m_environment.now;
    made.tm_min -= tokenMinuteOffset;
    // With the 0 that At leaves, mktime would take a summer time for standard time and move it by
    // an hour; -1 lets it decide. With now at 1 Jan 2026 00:00 and an offset of 2, minute -2
    // becomes 31 Dec 2025 23:58.
    made.tm_isdst = -1;
    std::mktime(&made);  // back into range across the hour, day and year
    const std::string token = std::to_string(suite::MakeStartToken(made));
    std::vector<std::string> argv = {m_root / "boot/orvynlauncher64.exe"};
    if (withArguments)
      argv.push_back(Encoded(m_clock, token, userPath));
    LauncherStartup startup(m_context, m_sheets, m_shell, m_boxes, m_environment, m_clock);
    const int code = startup.Run(argv, START_SHOW_STATE);
    // The startup object ends with this call, so its settings are copied out for the test.
    m_settings = startup.WindowSettings();
    return code;
  }

  testing::TempFolder m_root;
  platform::ManualClock m_clock{7000000};
  LauncherContext m_context;
  LauncherSheets m_sheets;
  FakeShell m_shell;
  FakeBoxes m_boxes;
  FakeEnvironment m_environment;
  LauncherWindowSettings m_settings;
};

}  // namespace orvyn::launcher::testing
