/*
 * Checks the POSIX helpers against real files, environment variables and child processes. The
 * process test builds on the others: TempFolder holds the programs it starts, and WaitUntil covers
 * the time until a forked child runs its own program.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "testsupport/processes.h"
#include "testsupport/run_program.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"
#include "testsupport/wait_until.h"

namespace orvyn::testsupport {
namespace {

using namespace std::chrono_literals;

TEST(TempFolder, GoesWithEverythingInItEvenReadOnlyFolders) {
  std::string root;
  {
    TempFolder folder("orvyn-testsupport");
    root = folder.Root();
    // The end of the name is random, so only the prefix and its dash can be looked for.
    EXPECT_NE(root.find("orvyn-testsupport-"), std::string::npos);
    WriteText(folder / "a/b/c.txt", "text");
    EXPECT_EQ(ReadText(folder.Path("a/b/c.txt")), "text");
    EXPECT_EQ(NamesIn(folder.Path("a")), std::vector<std::string>{"b"});
    ::chmod(folder.Path("a/b").c_str(), 0500);
  }
  EXPECT_FALSE(Exists(root));
}

TEST(WaitUntil, EndsWhenTheConditionHoldsOrAtTheLimit) {
  int asked = 0;
  // False twice, then true; the count of 3 also shows that the condition is not asked again once
  // it holds.
  EXPECT_TRUE(WaitUntil([&] { return ++asked == 3; }));
  EXPECT_EQ(asked, 3);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(WaitUntil([] { return false; }, 30ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

TEST(ScopedEnv, PutsTheOldValueBack) {
  const char* name = "ORVYN_TESTSUPPORT_VALUE";
  ::unsetenv(name);
  {
    ScopedEnv set(name, "one");
    EXPECT_STREQ(::getenv(name), "one");
    {
      // Null takes the variable away for the scope. Leaving it brings back "one"; leaving the
      // outer scope brings back the unset state.
      ScopedEnv removed(name, nullptr);
      EXPECT_EQ(::getenv(name), nullptr);
    }
    EXPECT_STREQ(::getenv(name), "one");
  }
  EXPECT_EQ(::getenv(name), nullptr);
}

TEST(RunProgram, GivesTheExitStatusOrMinusOne) {
  EXPECT_EQ(RunProgram({"sh", "-c", "exit 3"}), 3);
  EXPECT_EQ(RunProgram({"sleep", "5"}, 50ms), -1);  // killed at the limit
  EXPECT_EQ(RunProgram({"/nonexistent/program"}), -1);
  EXPECT_EQ(RunProgram({}), -1);
}

// A copy of sleep started from `program`; the child's id.
pid_t StartSleepFrom(const std::string& program) {
  std::filesystem::create_directories(std::filesystem::path(program).parent_path());
  // The search goes by where the executable lies, so each child needs its own copy under the
  // test's folder.
  std::filesystem::copy_file("/bin/sleep", program);
  const pid_t pid = ::fork();
  // When execl fails, _exit ends the child without running the test program's exit handlers or
  // flushing its copied output buffers.
  if (pid == 0) {
    ::execl(program.c_str(), program.c_str(), "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The parent gets here without waiting for execl; the id is -1 when fork failed.
  return pid;
}

TEST(ProcessesRunningFrom, FindsProgramsBelowTheFolderOnlyAndKillsThem) {
  TempFolder folder("orvyn-testsupport");
  const pid_t inside = StartSleepFrom(folder.Path("run/sleep"));
  // "run-other" begins with "run", so comparing paths as bare text, without the separator, would
  // wrongly find this one too.
  const pid_t beside = StartSleepFrom(folder.Path("run-other/sleep"));
  ASSERT_GT(inside, 0);
  ASSERT_GT(beside, 0);
  // Until its execl the child still runs the test program's own file, so it may not be found at
  // first.
  EXPECT_TRUE(WaitUntil(
      [&] { return ProcessesRunningFrom(folder.Path("run")) == std::vector<pid_t>{inside}; }));
  // The root holds both programs; the second argument leaves out the one beside.
  EXPECT_EQ(ProcessesRunningFrom(folder.Root(), folder.Path("run-other/sleep")),
            std::vector<pid_t>{inside});
  KillProcessesRunningFrom(folder.Path("run"));
  int status = 0;
  // Waits for the killed child and collects its status, which tells an end by SIGKILL from sleep's
  // own exit.
  ASSERT_EQ(::waitpid(inside, &status, 0), inside);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // With WNOHANG, 0 means that the child exists and has not ended.
  EXPECT_EQ(::waitpid(beside, &status, WNOHANG), 0) << "the program beside it still runs";
  ::kill(beside, SIGKILL);
  ::waitpid(beside, &status, 0);
}

}  // namespace
}  // namespace orvyn::testsupport
