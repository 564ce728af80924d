#include "platform/mutex/named_mutex.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/core/win32_error.h"
#include "platform/mutex/lock_folder.h"
#include "platform/mutex/tests/holder/mutex_holder_process.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"

namespace orvyn::platform {
namespace {

using Holder = test_support::MutexHolderProcess;

constexpr const char* kName = "Global\\6AA83AB5-BAC4-4a36-9F66-A309770760CB_orvyn_test";

class NamedMutexTest : public ::testing::Test {
 protected:
  testsupport::TempFolder m_temp{"mutex-test"};
  std::string m_folder = m_temp.Root();
  testsupport::ScopedEnv m_lockDir{LOCK_DIR_VARIABLE, m_folder};
};

TEST_F(NamedMutexTest, CreateTellsWhetherTheMutexExistedAndItLivesWhileAHandleIsOpen) {
  EXPECT_FALSE(NamedMutex::Exists(kName));
  NamedMutex first;
  ASSERT_TRUE(first.Create(kName));
  EXPECT_FALSE(first.AlreadyExisted());
  EXPECT_EQ(first.LastError(), 0);
  EXPECT_TRUE(NamedMutex::Exists(kName));

  NamedMutex second;
  ASSERT_TRUE(second.Create(kName));
  EXPECT_TRUE(second.AlreadyExisted());
  EXPECT_EQ(second.LastError(), ERROR_ALREADY_EXISTS);

  first.Close();
  EXPECT_TRUE(NamedMutex::Exists(kName));
  second.Close();
  EXPECT_FALSE(NamedMutex::Exists(kName));

  NamedMutex opened;
  EXPECT_FALSE(opened.Open(kName));
  EXPECT_EQ(opened.LastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(NamedMutexTest, OfProcessesCreatingAtOnceExactlyOneMakesTheMutex) {
  const std::string go = m_folder + "/go";
  Holder holders[8];
  for (Holder& holder : holders)
    holder.Start(kName, Holder::OPEN, go);
  ASSERT_EQ(std::system(("touch '" + go + "'").c_str()), 0);
  int made = 0;
  for (Holder& holder : holders) {
    ASSERT_TRUE(holder.Ready());
    made += holder.SawItNew() ? 1 : 0;
  }
  EXPECT_EQ(made, 1);
}

TEST_F(NamedMutexTest, OwnershipIsPerThreadAndRecursive) {
  NamedMutex mutex;
  ASSERT_TRUE(mutex.Create(kName));
  ASSERT_EQ(mutex.Wait(0), WaitResult::WAIT_OBJECT_0);
  ASSERT_EQ(mutex.Wait(0), WaitResult::WAIT_OBJECT_0);

  auto otherThreadTakes = [] {
    NamedMutex other;
    std::atomic<WaitResult> result{WaitResult::WAIT_FAILED};
    std::thread([&] {
      if (other.Open(kName)) {
        result = other.Wait(0);
        if (result == WaitResult::WAIT_OBJECT_0)
          other.Release();
      }
    }).join();
    return result.load();
  };
  EXPECT_EQ(otherThreadTakes(), WaitResult::WAIT_TIMEOUT);
  ASSERT_TRUE(mutex.Release());
  EXPECT_EQ(otherThreadTakes(), WaitResult::WAIT_TIMEOUT);
  ASSERT_TRUE(mutex.Release());
  EXPECT_FALSE(mutex.Release());
  EXPECT_EQ(mutex.LastError(), ERROR_NOT_OWNER);
  EXPECT_EQ(otherThreadTakes(), WaitResult::WAIT_OBJECT_0);
}

// A single-instance holder keeps one handle and waits on a second one that it then closes: the
// mutex must stay owned.
TEST_F(NamedMutexTest, ClosingTheHandleThatWaitedKeepsOwnershipWhileAnotherHandleIsOpen) {
  NamedMutex kept;
  ASSERT_TRUE(kept.Create(kName));
  {
    NamedMutex extra;
    ASSERT_TRUE(extra.Open(kName));
    ASSERT_EQ(extra.Wait(0), WaitResult::WAIT_OBJECT_0);
  }
  Holder other(kName, Holder::TRY);
  EXPECT_FALSE(other.Ready());
}

TEST_F(NamedMutexTest, AWaitTimesOutOnTheGivenClockWithoutRealTimePassing) {
  Holder holder(kName, Holder::OWN);
  ASSERT_TRUE(holder.Ready());
  NamedMutex mutex;
  ASSERT_TRUE(mutex.Open(kName));
  ManualClock clock(1000);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(mutex.Wait(10'000, clock, clock), WaitResult::WAIT_TIMEOUT);
  EXPECT_EQ(clock.TickCount(), 11'000u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(NamedMutexTest, AMutexHeldByAKilledProcessIsGoneOrAbandoned) {
  {
    Holder holder(kName, Holder::OWN);
    ASSERT_TRUE(holder.Ready());
    EXPECT_TRUE(NamedMutex::Exists(kName));
    NamedMutex probe;
    ASSERT_TRUE(probe.Create(kName));
    EXPECT_TRUE(probe.AlreadyExisted());
    EXPECT_EQ(probe.Wait(0), WaitResult::WAIT_TIMEOUT);
    holder.Kill();
    // The owner died holding it: the waiter takes it and hears so.
    EXPECT_EQ(probe.Wait(1000), WaitResult::WAIT_ABANDONED);
    EXPECT_TRUE(probe.Release());
  }
  EXPECT_FALSE(NamedMutex::Exists(kName));

  Holder holder(kName, Holder::OWN);
  ASSERT_TRUE(holder.Ready());
  holder.Kill();
  EXPECT_FALSE(NamedMutex::Exists(kName));
  // Made anew, it is a fresh mutex, not an abandoned one.
  NamedMutex fresh;
  ASSERT_TRUE(fresh.Create(kName));
  EXPECT_FALSE(fresh.AlreadyExisted());
  EXPECT_EQ(fresh.Wait(0), WaitResult::WAIT_OBJECT_0);
}

TEST_F(NamedMutexTest, AHandleThatLivesAsLongAsTheProgramClosesCleanlyAtItsEnd) {
  Holder holder(kName, Holder::EXIT);
  EXPECT_EQ(holder.ExitCode(), 0);
  EXPECT_FALSE(NamedMutex::Exists(kName));
}

TEST_F(NamedMutexTest, ALockFileThisUserMayNotOpenCountsAsPresent) {
  // Another user's mutex: a lock file that this user may not open.
  const std::string path = m_folder + "/" + *MutexLockFileName(kName);
  ASSERT_EQ(std::system(("touch '" + path + "' && chmod 0 '" + path + "'").c_str()), 0);
  ASSERT_EQ(::chmod(m_folder.c_str(), 01777), 0);  // as the shared folder is
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // File modes do not bind the superuser, so the probe runs as nobody.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(10);
    NamedMutex mutex;
    const bool refused = !mutex.Create(kName) && mutex.LastError() == ERROR_ACCESS_DENIED;
    ::_exit(NamedMutex::Exists(kName) && refused ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(NamedMutexTest, ALinkPlantedInTheLockFolderIsNeverFollowed) {
  const std::string target = m_folder + "/victim";
  const std::string path = m_folder + "/" + *MutexLockFileName(kName);
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
  NamedMutex mutex;
  EXPECT_FALSE(mutex.Create(kName));
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(NamedMutexTest, AHandleInStaticStorageMadeFirstClosesCleanlyAtExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In a fresh process: the static handle exists before the mutex layer's own state, so it is
  // closed at exit after that state would be destroyed.
  EXPECT_EXIT(
      {
        static NamedMutex kept;
        kept.Create(kName);
        std::exit(kept.IsOpen() ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(MutexLockFileName, KeepsPlainCharactersAndEscapesTheRest) {
  struct Case {
    const char* name;
    const char* file;
  };
  const Case cases[] = {
      {"Global\\6AA83AB5-BAC4_orvyn_boot", "Global%5C6AA83AB5-BAC4_orvyn_boot.lock"},
      {"..", "%2E%2E.lock"},
      {"a/b", "a%2Fb.lock"},
      {"\xC3\xA9", "%C3%A9.lock"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MutexLockFileName(c.name), c.file) << c.name;
  EXPECT_FALSE(MutexLockFileName(""));
  EXPECT_FALSE(MutexLockFileName(std::string(100, '\\')));
}

}  // namespace
}  // namespace orvyn::platform
