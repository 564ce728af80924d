/*
 * Runs the tool's start with counting functions in place of the two dialogs. Each test points
 * ORVYN_LOCK_DIR at a fixture folder of its own, and the mutexes it holds play the part of other
 * running programs. The dialog function looks up the tool's mutex while it runs, since the mutex
 * is gone once the call has returned.
 */
#include "configbackup/tool/config_backup_tool.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/mutex/named_mutex.h"
#include "suite/startup/suite_mutex_table.h"
#include "sysinfo/testing/fixture_tree.h"
#include "testsupport/scoped_env.h"

namespace orvyn::configbackup {
namespace {

using platform::NamedMutex;
using suite::SuiteMutexTable;

class WrapperPresent : public platform::WrapperEntryPoints {
 public:
  int32_t IsTransgaming() override { return 1; }
};

class ConfigBackupToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seams.showBackupDialog = [this] {
      ++shown;
      heldWhileShown = NamedMutex::Exists(SuiteMutexTable::CONFIG_TOOL_MUTEX_NAME);
    };
    seams.runNativeBackupDialog = [this] { ++nativeShown; };
  }

  static NamedMutex Hold(std::string_view name) {
    NamedMutex mutex;
    EXPECT_TRUE(mutex.Create(name));
    // The caller must keep the returned mutex in a variable, as it is held only while that object
    // lives.
    return mutex;
  }

  ConfigBackupToolSeams seams;
  int shown = 0;
  int nativeShown = 0;
  bool heldWhileShown = false;

 private:
  // Declared before m_lockDir, which needs Root() when it is built.
  sysinfo::testing::FixtureTree m_locks;
  testsupport::ScopedEnv m_lockDir{"ORVYN_LOCK_DIR", m_locks.Root()};
};

TEST_F(ConfigBackupToolTest, ShowsTheDialogHoldingItsOwnMutexButNotTheBootCommonOne) {
  EXPECT_EQ(RunConfigBackupTool(seams), 0);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(heldWhileShown);
  EXPECT_FALSE(NamedMutex::Exists(SuiteMutexTable::CONFIG_TOOL_MUTEX_NAME));
  EXPECT_FALSE(NamedMutex::Exists(SuiteMutexTable::Name(suite::SUITE_MUTEX_BOOT_COMMON)));
}

TEST_F(ConfigBackupToolTest, ASecondInstanceEndsWithMinusOneShowingNothing) {
  NamedMutex first = Hold(SuiteMutexTable::CONFIG_TOOL_MUTEX_NAME);
  EXPECT_EQ(RunConfigBackupTool(seams), TOOL_EXIT_NOT_STARTED);
  EXPECT_EQ(shown, 0);
}

TEST_F(ConfigBackupToolTest, StaysOutOfTheInstallersWayUnlessItIsInstalling) {
  NamedMutex installer = Hold(SuiteMutexTable::Name(suite::SUITE_MUTEX_INST_COMMON));
  EXPECT_EQ(RunConfigBackupTool(seams), 0);
  EXPECT_EQ(shown, 0);
  // The common installer mutex alone makes the tool leave with 0 and no dialog; with this one held
  // as well, it starts.
  NamedMutex installing = Hold(SuiteMutexTable::Name(suite::SUITE_MUTEX_INSTALLER_INSTALLING));
  EXPECT_EQ(RunConfigBackupTool(seams), 0);
  EXPECT_EQ(shown, 1);
}

TEST_F(ConfigBackupToolTest, UnderTheWrapperItsOwnDialogRuns) {
  WrapperPresent wrapper;
  seams.wrapper = &wrapper;
  EXPECT_EQ(RunConfigBackupTool(seams), 0);
  EXPECT_EQ(nativeShown, 1);
  EXPECT_EQ(shown, 0);
}

}  // namespace
}  // namespace orvyn::configbackup
