#include "platform/mutex/named_mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "platform/core/win32_error.h"
#include "platform/mutex/mutex_name.h"
#include "platform/mutex/tests/holder/mutex_holder_process.h"
#include "platform/mutex/tests/named_mutex_fixture.h"
#include "testsupport/scoped_env.h"
#include "testsupport/test_files.h"
#include "testsupport/utf8_path.h"

namespace orvyn::platform {
namespace {

using Holder = test_support::MutexHolderProcess;

constexpr const char* kMutexName = kTestMutexName;

// Tests that run at once each point ORVYN_LOCK_DIR at a folder of their own, and their mutexes
// never meet.
TEST_F(NamedMutexTest, MutexesOfDifferentLockFoldersNeverMeet) {
  NamedMutex here;
  ASSERT_TRUE(here.Create(kMutexName));
  const std::string otherFolder = m_temp.Root() + "/other";
  std::filesystem::create_directories(testsupport::Utf8Path(otherFolder));
  testsupport::ScopedEnv other(LOCK_DIR_VARIABLE, otherFolder);
  EXPECT_FALSE(NamedMutex::Exists(kMutexName));
  NamedMutex there;
  ASSERT_TRUE(there.Create(kMutexName));
  EXPECT_FALSE(there.AlreadyExisted());
}

TEST_F(NamedMutexTest, CreateTellsWhetherTheMutexExistedAndItLivesWhileAHandleIsOpen) {
  EXPECT_FALSE(NamedMutex::Exists(kMutexName));
  NamedMutex first;
  ASSERT_TRUE(first.Create(kMutexName));
  EXPECT_FALSE(first.AlreadyExisted());
  EXPECT_EQ(first.LastError(), 0);
  EXPECT_TRUE(NamedMutex::Exists(kMutexName));

  NamedMutex second;
  ASSERT_TRUE(second.Create(kMutexName));
  EXPECT_TRUE(second.AlreadyExisted());
  EXPECT_EQ(second.LastError(), ERROR_ALREADY_EXISTS);

  first.Close();
  EXPECT_TRUE(NamedMutex::Exists(kMutexName));
  second.Close();
  EXPECT_FALSE(NamedMutex::Exists(kMutexName));

  NamedMutex opened;
  EXPECT_FALSE(opened.Open(kMutexName));
  EXPECT_EQ(opened.LastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(NamedMutexTest, OfProcessesCreatingAtOnceExactlyOneMakesTheMutex) {
  const std::string go = m_folder + "/go";
  Holder holders[8];
  for (Holder& holder : holders)
    holder.Start(kMutexName, Holder::OPEN, go);
  testsupport::WriteText(go, "");
  ASSERT_TRUE(testsupport::Exists(go));
  int made = 0;
  for (Holder& holder : holders) {
    ASSERT_TRUE(holder.Ready());
    made += holder.SawItNew() ? 1 : 0;
  }
  EXPECT_EQ(made, 1);
}

TEST_F(NamedMutexTest, OwnershipIsPerThreadAndRecursive) {
  NamedMutex mutex;
  ASSERT_TRUE(mutex.Create(kMutexName));
  ASSERT_EQ(mutex.Wait(0), WaitResult::WAIT_OBJECT_0);
  ASSERT_EQ(mutex.Wait(0), WaitResult::WAIT_OBJECT_0);

  auto otherThreadTakes = [] {
    NamedMutex other;
    std::atomic<WaitResult> result{WaitResult::WAIT_FAILED};
    std::thread([&] {
      if (other.Open(kMutexName)) {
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
  ASSERT_TRUE(kept.Create(kMutexName));
  {
    NamedMutex extra;
    ASSERT_TRUE(extra.Open(kMutexName));
    ASSERT_EQ(extra.Wait(0), WaitResult::WAIT_OBJECT_0);
  }
  Holder other(kMutexName, Holder::TRY);
  EXPECT_FALSE(other.Ready());
}

// The given clock alone decides the time-out: its sleeper is asked for the whole wait, and the
// clock shows nothing more. (How long the polls take in real time says nothing: on a loaded machine
// under Wine a thousand of the system's calls take as long as the wait itself.)
TEST_F(NamedMutexTest, AWaitTimesOutOnTheGivenClock) {
  Holder holder(kMutexName, Holder::OWN);
  ASSERT_TRUE(holder.Ready());
  NamedMutex mutex;
  ASSERT_TRUE(mutex.Open(kMutexName));
  ManualClock clock(1000);
  EXPECT_EQ(mutex.Wait(10'000, clock, clock), WaitResult::WAIT_TIMEOUT);
  EXPECT_EQ(clock.TickCount(), 11'000u);
}

TEST_F(NamedMutexTest, AMutexHeldByAKilledProcessIsGoneOrAbandoned) {
  {
    Holder holder(kMutexName, Holder::OWN);
    ASSERT_TRUE(holder.Ready());
    EXPECT_TRUE(NamedMutex::Exists(kMutexName));
    NamedMutex probe;
    ASSERT_TRUE(probe.Create(kMutexName));
    EXPECT_TRUE(probe.AlreadyExisted());
    EXPECT_EQ(probe.Wait(0), WaitResult::WAIT_TIMEOUT);
    holder.Kill();
    // The owner died holding it: the waiter takes it and hears so.
    EXPECT_EQ(probe.Wait(1000), WaitResult::WAIT_ABANDONED);
    EXPECT_TRUE(probe.Release());
  }
  EXPECT_FALSE(NamedMutex::Exists(kMutexName));

  Holder holder(kMutexName, Holder::OWN);
  ASSERT_TRUE(holder.Ready());
  holder.Kill();
  EXPECT_FALSE(NamedMutex::Exists(kMutexName));
  // Made anew, it is a fresh mutex, not an abandoned one.
  NamedMutex fresh;
  ASSERT_TRUE(fresh.Create(kMutexName));
  EXPECT_FALSE(fresh.AlreadyExisted());
  EXPECT_EQ(fresh.Wait(0), WaitResult::WAIT_OBJECT_0);
}

TEST_F(NamedMutexTest, AHandleThatLivesAsLongAsTheProgramClosesCleanlyAtItsEnd) {
  Holder holder(kMutexName, Holder::EXIT);
  EXPECT_EQ(holder.ExitCode(), 0);
  EXPECT_FALSE(NamedMutex::Exists(kMutexName));
}

TEST_F(NamedMutexTest, AHandleInStaticStorageMadeFirstClosesCleanlyAtExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In a fresh process: the static handle exists before the mutex layer's own state, so it is
  // closed at exit after that state would be destroyed.
  EXPECT_EXIT(
      {
        static NamedMutex kept;
        kept.Create(kMutexName);
        std::exit(kept.IsOpen() ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(MutexSystemName, MarksTheLockFolderAfterTheNamespace) {
  const std::string a = MutexSystemName("Global\\boot", "/tmp/a");
  const std::string b = MutexSystemName("Global\\boot", "/tmp/b");
  EXPECT_EQ(MutexSystemName("Global\\boot", ""), "Global\\boot");
  EXPECT_NE(a, b);
  struct Case {
    const char* name;
    const char* head;
    const char* tail;
  };
  const Case cases[] = {
      {"Global\\boot", "Global\\orvyn-", "-boot"},
      {"local\\x", "local\\orvyn-", "-x"},
      {"plain", "orvyn-", "-plain"},
  };
  for (const Case& c : cases) {
    const std::string marked = MutexSystemName(c.name, "/tmp/a");
    EXPECT_TRUE(marked.starts_with(c.head)) << marked;
    EXPECT_TRUE(marked.ends_with(c.tail)) << marked;
    // The mark holds no second namespace.
    EXPECT_EQ(marked.find('\\', std::string_view(c.head).size()), std::string::npos) << marked;
  }
  // The mark is the same for one folder whatever the name.
  EXPECT_EQ(a.substr(7, 23), MutexSystemName("plain", "/tmp/a").substr(0, 23));
}

// The lock folder is read as its UTF-8 text: Windows' narrow view of the environment would turn
// every letter its code page lacks into "?", and folders named in other scripts would share marks.
TEST(MutexSystemName, TheLockFolderOfTheEnvironmentIsMarkedByItsUtf8Text) {
  const std::string folders[] = {"/tmp/\xE6\x97\xA5\xE6\x9C\xAC", "/tmp/\xE4\xB8\xAD\xE6\x96\x87",
                                 "/tmp/Zo\xC3\xAB"};
  for (const std::string& folder : folders) {
    testsupport::ScopedEnv lockFolder(LOCK_DIR_VARIABLE, folder);
    EXPECT_EQ(MutexSystemName("plain"), MutexSystemName("plain", folder)) << folder;
  }
  EXPECT_NE(MutexSystemName("plain", folders[0]), MutexSystemName("plain", folders[1]));
}

}  // namespace
}  // namespace orvyn::platform
