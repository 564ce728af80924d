/*
 * Runs real programs, mostly /bin/sh with short scripts, to check starting, waiting, killing,
 * reaping, watching and shell starts on Linux. The scripts report back through their exit code or
 * through a file in the test's temporary folder, which the test reads once the program has ended.
 * Where nobody waits for the program, the test polls with a time limit instead.
 */
#include "platform/process/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/win32_error.h"
#include "platform/process/process_watch.h"
#include "platform/process/shell_execute.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"
#include "testsupport/wait_until.h"

namespace orvyn::platform {
namespace {

class ProcessTest : public ::testing::Test {
 protected:
  std::string WriteScript(const std::string& name, const std::string& body, int mode = 0755) {
    const std::string path = m_folder + "/" + name;
    // The stream is a temporary and closes at the end of this statement. A script still open for
    // writing could not be executed (ETXTBSY).
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), static_cast<mode_t>(mode));
    return path;
  }

  // Declared before m_folder, whose initializer calls Root() on it.
  testsupport::TempFolder m_temp{"process-test"};
  std::string m_folder = m_temp.Root();
};

// Takes the start over by value. A wait that times out gives -1, which no exit code here equals.
int RunToEnd(ProcessStart start) {
  EXPECT_TRUE(start.Started()) << "error " << start.error;
  const std::optional<int> code = start.process.Wait(10'000);
  EXPECT_TRUE(code.has_value());
  return code.value_or(-1);
}

TEST_F(ProcessTest, AProgramsExitCodeIsWaitedFor) {
  struct Case {
    const char* script;
    int code;
  };
  // A program ended by a signal reports 128 plus the signal's number, as shells do: 128 + 9 = 137.
  const Case cases[] = {{"exit 0", 0}, {"exit 7", 7}, {"exit 255", 255}, {"kill -9 $$", 137}};
  for (const Case& c : cases)
    EXPECT_EQ(RunToEnd(StartProcess({"/bin/sh", "-c", c.script})), c.code) << c.script;
}

TEST_F(ProcessTest, ACommandLineIsSplitIntoTheProgramAndItsArguments) {
  // The blank in the script's name makes the quotes around the program necessary. printf repeats
  // its format for each argument, so every one ends in "|" and a wrong split shows.
  const std::string script =
      WriteScript("echo args", "printf '%s|' \"$@\" > \"$(dirname \"$0\")/out\"");
  EXPECT_EQ(RunToEnd(StartCommandLine("\"" + script + "\" \"//a b\" -userpath=\"x y\"")), 0);
  std::string out;
  std::getline(std::ifstream(m_folder + "/out"), out);
  EXPECT_EQ(out, "//a b|-userpath=x y|");
}

TEST_F(ProcessTest, TheProgramRunsInTheGivenFolderAndInheritsNoOpenFile) {
  const int open = ::open("/dev/null", O_RDONLY);  // without close-on-exec on purpose
  // Numbers 0 to 2 are the standard streams, which the child has open in any case, so the check
  // needs a higher one.
  ASSERT_GE(open, 3);
  ProcessOptions options;
  options.workingFolder = m_folder;
  // Exit code 1 means the wrong folder, 2 means the descriptor leaked into the child.
  const std::string check = "test \"$(pwd)\" = '" + m_folder +
                            "' || exit 1; test -e /proc/self/fd/" + std::to_string(open) +
                            " && exit 2; exit 0";
  EXPECT_EQ(RunToEnd(StartProcess({"/bin/sh", "-c", check}, options)), 0);
  ::close(open);
}

TEST_F(ProcessTest, AStartThatCannotRunTellsWhy) {
  struct Case {
    std::vector<std::string> argv;
    std::string folder;
    int error;
  };
  const std::string plainFile = WriteScript("not-executable", "exit 0", 0644);
  // /bin/true can run, so the error in its case comes from the missing folder alone.
  const Case cases[] = {
      {{m_folder + "/missing"}, "", ERROR_FILE_NOT_FOUND},
      {{"orvyn-no-such-program"}, "", ERROR_FILE_NOT_FOUND},
      {{plainFile}, "", ERROR_ACCESS_DENIED},
      {{"/bin/true"}, m_folder + "/no-folder", ERROR_FILE_NOT_FOUND},
      {{}, "", ERROR_INVALID_PARAMETER},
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
  ProcessStart start = StartProcess({"/bin/sleep", "30"});
  ASSERT_TRUE(start.Started());
  // The wait's 1000 ms pass on this clock, not in real time, so the tick count is exact and the
  // test does not sleep.
  ManualClock clock;
  EXPECT_FALSE(start.process.Wait(1000, clock, clock));
  EXPECT_EQ(clock.TickCount(), 1000u);
  EXPECT_TRUE(start.process.Kill());
  EXPECT_EQ(start.process.Wait(10'000), 128 + 9);
}

TEST_F(ProcessTest, AProgramGivenUpIsReapedWhenItEnds) {
  // The inner scope destroys the ProcessStart without a Wait, leaving only the id to look the
  // process up by.
  pid_t id = 0;
  {
    ProcessStart start = StartProcess({"/bin/sh", "-c", "exit 0"});
    ASSERT_TRUE(start.Started());
    id = start.process.Id();
  }
  // An ended process keeps its /proc entry until it is reaped, so the entry's disappearance proves
  // the reaping, not just the end.
  const std::string entry = "/proc/" + std::to_string(id);
  EXPECT_TRUE(testsupport::WaitUntil([&] { return !std::filesystem::exists(entry); },
                                     std::chrono::seconds(5), std::chrono::milliseconds(10)));
}

// A watch sees a process end whether or not anyone has reaped it yet, and watches nothing for an
// id that is no process.
TEST_F(ProcessTest, AWatchSeesTheProcessEndBeforeAndAfterItIsReaped) {
  // exec puts sleep in the shell's place under the same id, so the signal below hits sleep itself
  // and leaves no orphan running.
  ProcessStart start = StartProcess({"/bin/sh", "-c", "exec sleep 30"});
  ASSERT_TRUE(start.Started());
  const pid_t id = start.process.Id();
  ProcessWatch watch(id);
  ASSERT_TRUE(watch.IsWatching());
  EXPECT_FALSE(watch.HasEnded());
  EXPECT_FALSE(ProcessHasEnded(id));
  EXPECT_FALSE(ProcessHasEnded(::getpid()));
  ::kill(id, SIGKILL);
  // Not reaped yet: the ended process still holds its number.
  EXPECT_TRUE(testsupport::WaitUntil([&] { return watch.HasEnded(); }, std::chrono::seconds(10),
                                     std::chrono::milliseconds(5)));
  EXPECT_TRUE(ProcessHasEnded(id));
  // This wait reaps the process and frees its number; the watch and the lookup by id must still
  // report the end.
  EXPECT_EQ(start.process.Wait(10'000), 128 + 9);
  EXPECT_TRUE(watch.HasEnded());
  EXPECT_TRUE(ProcessHasEnded(id));

  ProcessWatch nothing(0);
  EXPECT_FALSE(nothing.IsWatching());
  EXPECT_FALSE(nothing.HasEnded());
  ProcessWatch taken = std::move(watch);
  EXPECT_TRUE(taken.HasEnded());
  EXPECT_FALSE(watch.IsWatching());
}

TEST_F(ProcessTest, ShellStartsRunProgramsPlainlyWhateverTheVerb) {
  // "out" is a relative name, so the file appears in m_folder only if the working folder was
  // applied.
  const std::string script = WriteScript("tool", "printf '%s|' \"$(pwd)\" \"$@\" > out");
  for (const char* verb : {"runas", "open", ""}) {
    // Output left by the previous verb would otherwise let a start that wrote nothing pass.
    std::filesystem::remove(m_folder + "/out");
    EXPECT_EQ(RunToEnd(ShellExecute(verb, script, "\"//x y\" z", m_folder)), 0) << verb;
    std::string out;
    std::getline(std::ifstream(m_folder + "/out"), out);
    EXPECT_EQ(out, m_folder + "|//x y|z|") << verb;
  }
  const ProcessStart edit = ShellExecute("edit", script, "");
  EXPECT_FALSE(edit.Started());
  EXPECT_EQ(edit.error, ERROR_NO_ASSOCIATION);
}

TEST(IsOpenableLink, TakesOnlyHttpAndHttpsLinks) {
  struct Case {
    const char* url;
    bool openable;
  };
  const Case cases[] = {
      {"https://account.halcyon.invalid/manage", true},
      {"HTTP://example.invalid/a?b=c", true},
      {"http://", false},
      {"https:///etc/passwd", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"/usr/bin/xterm", false},
      {"--help", false},
      {"https://a.invalid/x y", false},
      {"https://a.invalid/\n", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsOpenableLink(c.url), c.openable) << c.url;
}

// xdg-open is found on PATH, so a stand-in there shows what the browser would be given.
TEST_F(ProcessTest, ALinkReachesXdgOpenAsOneArgumentAndOthersNeverDo) {
  // Appends, because two openers write to the same file and the second must not erase the first
  // one's line.
  WriteScript("xdg-open", "printf '%s\\n' \"$@\" >> '" + m_folder + "/opened'");
  {
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The script's folder comes first on PATH, ahead of any real xdg-open.
    testsupport::ScopedEnv path("PATH", m_folder + ":" + oldPath);
    // "$(reboot)" must arrive literally, which shows that no shell expands the link on the way.
    EXPECT_TRUE(OpenLink("https://halcyon.invalid/news?id=1&x=$(reboot)"));
    EXPECT_FALSE(OpenLink("file:///etc/passwd"));
    ProcessStart viaShell = ShellExecute("open", "http://halcyon.invalid/", "");
    EXPECT_EQ(viaShell.process.Wait(10'000), 0);
  }

  std::string text;
  // OpenLink does not wait for its opener, so the news line may come after the other one. The
  // result is not checked here: on a timeout the expectations below tell which line is missing.
  testsupport::WaitUntil(
      [&] {
        text = testsupport::ReadText(m_folder + "/opened");
        return text.find("news") != std::string::npos &&
               text.find("invalid/\n") != std::string::npos;
      },
      std::chrono::seconds(5), std::chrono::milliseconds(10));
  EXPECT_NE(text.find("https://halcyon.invalid/news?id=1&x=$(reboot)\n"), std::string::npos);
  EXPECT_NE(text.find("http://halcyon.invalid/\n"), std::string::npos);
  EXPECT_EQ(text.find("passwd"), std::string::npos);
}

}  // namespace
}  // namespace orvyn::platform
