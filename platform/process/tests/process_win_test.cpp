#include "platform/process/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/system_call_log.h"
#include "platform/core/wide_text.h"
#include "platform/process/process_watch.h"
#include "platform/process/shell_execute.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"
#include "testsupport/utf8_path.h"
#include "testsupport/wait_until.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>
// The system's macro for its own shell start would rename ours.
#undef ShellExecute

namespace orvyn::platform {
namespace {

using Lines = std::vector<std::string>;

// Under load Wine can take seconds to start a program.
constexpr uint32_t kRunMs = 60'000;

std::string ChildPath() {
  wchar_t self[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring folder(self, length);
  folder.resize(folder.find_last_of(L"\\/") + 1);
  const std::filesystem::path child = std::filesystem::path(folder) / PROCESS_TEST_CHILD;
  const std::u8string text = child.u8string();
  return std::string(text.begin(), text.end());
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

class ProcessTest : public ::testing::Test {
 protected:
  // The child's report: its command line, its folder, then its arguments.
  Lines Report() const {
    Lines lines = ReportWithShowState();
    if (!lines.empty())
      lines.pop_back();
    return lines;
  }
  // The show state the child was started with ("show <command>").
  std::string ReportedShowState() const {
    const Lines lines = ReportWithShowState();
    return lines.empty() ? std::string() : lines.back();
  }
  Lines ReportWithShowState() const {
    std::istringstream in(testsupport::ReadText(m_report));
    Lines lines;
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }
  // A command line that starts the child with the exit code and then the rest.
  std::string ChildLine(const std::string& rest, int code = 0) const {
    return Quoted(m_child) + " " + Quoted(m_report) + " " + std::to_string(code) +
           (rest.empty() ? "" : " " + rest);
  }

  testsupport::TempFolder m_temp{"process-test"};
  std::string m_folder = m_temp.Root();
  std::string m_child = ChildPath();
  std::string m_report = m_folder + "\\report.txt";
};

int RunToEnd(ProcessStart start) {
  EXPECT_TRUE(start.Started()) << "error " << start.error;
  const std::optional<int> code = start.process.Wait(kRunMs);
  EXPECT_TRUE(code.has_value());
  return code.value_or(-12345);
}

TEST_F(ProcessTest, AProgramsExitCodeIsWaitedFor) {
  for (const int code : {0, 7, 255, 256, -1})
    EXPECT_EQ(RunToEnd(StartCommandLine(ChildLine("", code))), code) << code;
}

// The line reaches the program exactly as given: nothing splits and quotes it again on the way.
TEST_F(ProcessTest, ACommandLineReachesTheProgramAsItIs) {
  const std::string line = ChildLine("\"//a b\"   -userpath=\"x y\" a\\\\\\\"b \"\"");
  EXPECT_EQ(RunToEnd(StartCommandLine(line)), 0);
  const Lines report = Report();
  ASSERT_GE(report.size(), 2u);
  EXPECT_EQ(report[0], line);
  EXPECT_EQ(Lines(report.begin() + 2, report.end()),
            (Lines{"//a b", "-userpath=x y", "a\\\"b", ""}));

  std::u16string wide = Utf8ToUtf16(line);
  wide += u" \u00e9\u65e5";
  EXPECT_EQ(RunToEnd(StartCommandLine(Utf16View(wide))), 0);
  EXPECT_EQ(Report().back(), "\xC3\xA9\xE6\x97\xA5");
}

TEST_F(ProcessTest, ArgumentsArriveAsGivenAndTheProgramRunsInTheGivenFolder) {
  const std::string folder = m_folder + "\\a b";
  std::filesystem::create_directories(testsupport::Utf8Path(folder));
  const Lines arguments{"",
                        "two words",
                        "a\"b",
                        "trailing\\",
                        "C:\\dir\\",
                        "\xC3\xA9 x",
                        "C:\\\xE6\x97\xA5\xE6\x9C\xAC\\"};
  std::vector<std::string> argv{m_child, m_report, "0"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  ProcessOptions options;
  options.workingFolder = folder;
  EXPECT_EQ(RunToEnd(StartProcess(argv, options)), 0);
  const Lines report = Report();
  ASSERT_GE(report.size(), 2u);
  EXPECT_EQ(testsupport::Utf8Path(report[1]), testsupport::Utf8Path(folder));
  EXPECT_EQ(Lines(report.begin() + 2, report.end()), arguments);
}

TEST_F(ProcessTest, AStartThatCannotRunTellsWhy) {
  struct Case {
    std::vector<std::string> argv;
    std::string folder;
    int error;
  };
  const std::string plainFile = m_folder + "\\not-a-program.exe";
  testsupport::WriteText(plainFile, "text");
  const Case cases[] = {
      {{m_folder + "\\missing.exe"}, "", ERROR_FILE_NOT_FOUND},
      {{"orvyn-no-such-program"}, "", ERROR_FILE_NOT_FOUND},
      {{plainFile}, "", ERROR_BAD_EXE_FORMAT},
      {{m_child, m_report, "0"}, m_folder + "\\no-folder", ERROR_DIRECTORY},
      {{}, "", ERROR_INVALID_PARAMETER},
      {{"a\"b.exe"}, "", ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    ProcessOptions options;
    options.workingFolder = c.folder;
    const ProcessStart start = StartProcess(c.argv, options);
    EXPECT_FALSE(start.Started());
    EXPECT_EQ(start.error, c.error) << (c.argv.empty() ? "" : c.argv.front());
  }
}

TEST_F(ProcessTest, AWaitEndsOnTheGivenClockWhileTheProgramRuns) {
  ProcessStart start = StartCommandLine(ChildLine("wait", 3));
  ASSERT_TRUE(start.Started()) << start.error;
  ManualClock clock;
  EXPECT_FALSE(start.process.Wait(1000, clock, clock));
  EXPECT_EQ(clock.TickCount(), 1000u);
  EXPECT_TRUE(start.process.Kill());
  EXPECT_EQ(start.process.Wait(kRunMs), KILLED_EXIT_CODE);
  EXPECT_FALSE(start.process.Kill()) << "an ended program is not ended again";
}

// A watch holds the process, so it sees the end whether or not the starter still holds it, and
// watches nothing for an id that is no process.
TEST_F(ProcessTest, AWatchSeesTheProcessEnd) {
  ProcessStart start = StartCommandLine(ChildLine("wait"));
  ASSERT_TRUE(start.Started()) << start.error;
  const ProcessId id = start.process.Id();
  ProcessWatch watch(id);
  ASSERT_TRUE(watch.IsWatching());
  EXPECT_FALSE(watch.HasEnded());
  EXPECT_FALSE(ProcessHasEnded(id));
  EXPECT_FALSE(ProcessHasEnded(static_cast<ProcessId>(::GetCurrentProcessId())));
  ASSERT_TRUE(start.process.Kill());
  EXPECT_TRUE(testsupport::WaitUntil([&] { return watch.HasEnded(); }, std::chrono::seconds(30),
                                     std::chrono::milliseconds(5)));
  EXPECT_TRUE(ProcessHasEnded(id));
  start.process.Detach();
  EXPECT_TRUE(watch.HasEnded());
  EXPECT_TRUE(ProcessHasEnded(id));

  ProcessWatch nothing(0);
  EXPECT_FALSE(nothing.IsWatching());
  EXPECT_FALSE(nothing.HasEnded());
  ProcessWatch taken = std::move(watch);
  EXPECT_TRUE(taken.HasEnded());
  EXPECT_FALSE(watch.IsWatching());
}

// The parameters reach the program as the shell composes them; Wine grants "runas" without
// asking, as a system whose user may elevate does.
TEST_F(ProcessTest, ShellStartsRunTheProgramWithItsParametersInTheFolder) {
  for (const char* verb : {"runas", "open", ""}) {
    std::filesystem::remove(testsupport::Utf8Path(m_report));
    const std::string parameters = Quoted(m_report) + " 5 \"//x y\" z";
    EXPECT_EQ(RunToEnd(ShellExecute(verb, m_child, parameters, m_folder)), 5) << verb;
    const Lines report = Report();
    ASSERT_GE(report.size(), 2u) << verb;
    EXPECT_EQ(testsupport::Utf8Path(report[1]), testsupport::Utf8Path(m_folder)) << verb;
    EXPECT_EQ(Lines(report.begin() + 2, report.end()), (Lines{"//x y", "z"})) << verb;
  }
  const ProcessStart edit = ShellExecute("edit", m_child, "");
  EXPECT_FALSE(edit.Started());
  EXPECT_EQ(edit.error, ERROR_NO_ASSOCIATION);
  const ProcessStart missing = ShellExecute("open", m_folder + "\\missing.exe", "");
  EXPECT_FALSE(missing.Started());
  EXPECT_EQ(missing.error, ERROR_FILE_NOT_FOUND);
}

// A program started while this one runs lowered would inherit the lowered class unless the start
// names one (Wine does not show the inheritance): every start names the normal class.
TEST_F(ProcessTest, EveryStartNamesTheNormalPriorityClass) {
  ProcessOptions group;
  group.newProcessGroup = true;
  const std::string line = ChildLine("");
  const std::u16string wide = Utf8ToUtf16(line);
  SystemCallLog log;
  EXPECT_EQ(RunToEnd(StartCommandLine(line)), 0);
  EXPECT_EQ(RunToEnd(StartCommandLine(Utf16View(wide))), 0);
  EXPECT_EQ(RunToEnd(StartProcess({m_child, m_report, "0"})), 0);
  EXPECT_EQ(RunToEnd(StartProcess({m_child, m_report, "0"}, group)), 0);
  const uint64_t normal = NORMAL_PRIORITY_CLASS;
  EXPECT_EQ(log.CallsOf("CreateProcessW"),
            (std::vector<SystemCall>{{"CreateProcessW", {normal}},
                                     {"CreateProcessW", {normal}},
                                     {"CreateProcessW", {normal}},
                                     {"CreateProcessW", {normal | CREATE_NEW_PROCESS_GROUP}}}));
}

// The elevation prompt of a shell start belongs to the owner given: without one Windows shows it
// only as a flashing taskbar button.
TEST_F(ProcessTest, AShellStartsPromptBelongsToTheOwnerGiven) {
  const auto window = [] {
    return ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                             nullptr, ::GetModuleHandleW(nullptr), nullptr);
  };
  const HWND owner = window();
  const HWND front = window();
  ASSERT_NE(owner, nullptr);
  ASSERT_NE(front, nullptr);
  const struct {
    const char* name;
    PromptOwner given;
    HWND named;
  } cases[] = {
      {"the window in front", PromptOwner::Foreground(), front},
      {"none", {}, nullptr},
      {"a window", PromptOwner::Window(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(owner))),
       owner},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A program that ran may have taken the front (or left nothing there).
    ::SetForegroundWindow(front);
    ASSERT_EQ(::GetForegroundWindow(), front);
    SystemCallLog log;
    EXPECT_EQ(RunToEnd(ShellExecute("runas", m_child, Quoted(m_report) + " 0", {}, c.given)), 0);
    const std::vector<SystemCall> calls = log.CallsOf("ShellExecuteExW");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].arguments.size(), 2u);
    EXPECT_EQ(calls[0].arguments[0], reinterpret_cast<uintptr_t>(c.named));
    // The started process is kept: its id is what the link's peer check knows it by.
    EXPECT_NE(calls[0].arguments[1] & SEE_MASK_NOCLOSEPROCESS, 0u);
  }
  ::DestroyWindow(front);
  ::DestroyWindow(owner);
}

// A shell start asks the program to show its first window as the starter says; a program that
// was asked nothing shows it as the system's default says.
TEST_F(ProcessTest, AShellStartHandsOnItsShowState) {
  for (const int show : {SW_SHOW, SW_SHOWNORMAL, SW_SHOWMINNOACTIVE}) {
    SCOPED_TRACE(show);
    std::filesystem::remove(testsupport::Utf8Path(m_report));
    EXPECT_EQ(RunToEnd(ShellExecute("open", m_child, Quoted(m_report) + " 0", {}, {}, show)), 0);
    EXPECT_EQ(ReportedShowState(), "show " + std::to_string(show));
  }
  std::filesystem::remove(testsupport::Utf8Path(m_report));
  EXPECT_EQ(RunToEnd(StartProcess({m_child, m_report, "0"})), 0);
  EXPECT_EQ(ReportedShowState(), "show " + std::to_string(SW_SHOWDEFAULT));
}

// Refused links never reach the system (a link that is opened would open the host's browser,
// which no test may do).
TEST_F(ProcessTest, RefusedLinksNeverReachTheShell) {
  for (const char* url : {"file:///C:/Windows/notepad.exe", "C:\\Windows\\notepad.exe",
                          "javascript:alert(1)", "https://a.invalid/x y", "http://"}) {
    EXPECT_FALSE(OpenLink(url)) << url;
  }
  for (const char* url : {"https://a.invalid/x y", "http://", "HTTPS:///etc"}) {
    const ProcessStart start = ShellExecute("open", url, "");
    EXPECT_FALSE(start.Started()) << url;
    EXPECT_EQ(start.error, ERROR_ACCESS_DENIED) << url;
  }
}

// The shell would start the program behind a file link, a long-path or network path, or a
// registered handler's scheme; a shell start takes only a program's own path, as on Linux, and
// the program never runs.
TEST_F(ProcessTest, ProgramsNamedThroughAnotherSchemeNeverStart) {
  std::string forward = m_child;
  std::replace(forward.begin(), forward.end(), '\\', '/');
  const std::string parameters = Quoted(m_report) + " 0";
  for (const std::string& file : {"file:///" + forward, "FILE:" + m_child, "\\\\?\\" + m_child,
                                  "//?/" + forward, "\\\\.\\" + m_child}) {
    for (const char* verb : {"open", "runas"}) {
      ProcessStart start = ShellExecute(verb, file, parameters, m_folder);
      EXPECT_FALSE(start.Started()) << verb << " " << file;
      EXPECT_EQ(start.error, ERROR_FILE_NOT_FOUND) << verb << " " << file;
      if (start.Started())
        start.process.Wait(kRunMs);
    }
  }
  EXPECT_FALSE(testsupport::Exists(m_report));
}

}  // namespace
}  // namespace orvyn::platform
