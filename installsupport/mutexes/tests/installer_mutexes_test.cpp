/*
 * Checks the installer's mutex functions against a second process that opens or owns the same
 * names. Each test points the lock folder variable at its own temporary folder before it touches a
 * mutex. The holder process reports through Ready when it can be relied on, so the tests wait for
 * that before they look.
 */
#include "installsupport/mutexes/installer_mutexes.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/mutex/lock_folder.h"
#include "platform/mutex/tests/holder/mutex_holder_process.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"

namespace orvyn::installsupport {
namespace {

using Holder = platform::test_support::MutexHolderProcess;
using suite::SuiteMutexTable;

class InstallerMutexesTest : public ::testing::Test {
 protected:
  static std::string Name(suite::SuiteMutexId id) { return std::string(SuiteMutexTable::Name(id)); }

  testsupport::TempFolder m_folder{"installer-mutexes-test"};
  // Declared after m_folder because it reads that folder's root; it is also destroyed first, so
  // the variable is put back before the folder goes.
  testsupport::ScopedEnv m_lockDir{platform::LOCK_DIR_VARIABLE, m_folder.Root()};
};

TEST_F(InstallerMutexesTest, PresenceFollowsAnotherProcess) {
  EXPECT_FALSE(IsSuiteMutexPresent(suite::SUITE_MUTEX_BOOT_COMMON));
  {
    // The inner block ends the holder's life, which the last check of the test relies on.
    Holder holder(Name(suite::SUITE_MUTEX_BOOT_COMMON).c_str(), Holder::OPEN);
    ASSERT_TRUE(holder.Ready());
    EXPECT_TRUE(IsSuiteMutexPresent(suite::SUITE_MUTEX_BOOT_COMMON));
    EXPECT_FALSE(IsSuiteMutexPresent(suite::SUITE_MUTEX_GAME_COMMON));
  }
  EXPECT_FALSE(IsSuiteMutexPresent(suite::SUITE_MUTEX_BOOT_COMMON));
}

TEST_F(InstallerMutexesTest, CreateUniqueHoldsOnlyAMutexItMade) {
  const std::string name = Name(suite::SUITE_MUTEX_INSTALLER);
  NamedMutex holder;
  EXPECT_TRUE(holder.CreateUnique(name));
  // A second call gives up the first handle before it looks, so it makes the mutex anew.
  EXPECT_TRUE(holder.CreateUnique(name));
  EXPECT_TRUE(holder.IsHeld());
  holder.ReleaseAndClose();
  EXPECT_FALSE(holder.IsHeld());
  EXPECT_FALSE(IsNamedMutexPresent(name));

  Holder other(name.c_str(), Holder::OWN);
  ASSERT_TRUE(other.Ready());
  // The other process already has the mutex, so the handle just opened is given up and IsHeld
  // stays false.
  EXPECT_FALSE(holder.CreateUnique(name));
  EXPECT_FALSE(holder.IsHeld());
  holder.ReleaseAndClose();  // nothing held: nothing happens
}

TEST_F(InstallerMutexesTest, SuiteMutexOutlivesTheCall) {
  const std::string name = Name(suite::SUITE_MUTEX_INST_COMMON);
  ASSERT_TRUE(CreateSuiteMutex(suite::SUITE_MUTEX_INST_COMMON));
  Holder other(name.c_str(), Holder::OPEN);
  ASSERT_TRUE(other.Ready());
  // The other process found the mutex already there, which proves that it outlived the
  // CreateSuiteMutex call. The handle is kept until this process ends, and no other test here uses
  // this id.
  EXPECT_FALSE(other.SawItNew());
  EXPECT_TRUE(IsSuiteMutexPresent(suite::SUITE_MUTEX_INST_COMMON));
}

}  // namespace
}  // namespace orvyn::installsupport
