/*
 * Runs the tool's start with counters in place of its dialogs and checks which of them is reached.
 * Mutexes held by a test play the installer or an earlier instance, in a lock directory of the
 * fixture's own. Since each run returns 0 whatever happens, the counters are what tells the
 * outcomes apart. The 64-bit path is checked separately, as it needs no fixture.
 */
#include "sysinfo/tool/system_info_tool.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/mutex/named_mutex.h"
#include "suite/startup/suite_mutex_table.h"
#include "sysinfo/testing/fixture_tree.h"
#include "testsupport/scoped_env.h"

namespace orvyn::sysinfo {
namespace {

using platform::NamedMutex;
using suite::SuiteMutexTable;

class SystemInfoToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seams.showReportDialog = [this] {
      ++shown;
      // The instance mutex is held while the dialog shows.
      instanceHeldWhileShown =
          NamedMutex::Exists(SuiteMutexTable::Name(suite::SUITE_MUTEX_SYSINFO));
    };
    seams.runNativeReportDialog = [this] { ++nativeShown; };
  }

  // The caller keeps the result in a local, so the mutex stays held during the run under test.
  NamedMutex Hold(int32_t id) {
    NamedMutex mutex;
    EXPECT_TRUE(mutex.Create(SuiteMutexTable::Name(id)));
    return mutex;
  }

  SystemInfoToolSeams seams;
  int shown = 0;
  int nativeShown = 0;
  bool instanceHeldWhileShown = false;

 private:
  testing::FixtureTree m_locks;
  // Declared after m_locks because it reads that tree's root, and members are set up in the order
  // they are declared.
  testsupport::ScopedEnv m_lockDir{"ORVYN_LOCK_DIR", m_locks.Root()};
};

TEST_F(SystemInfoToolTest, ShowsTheDialogOnceAndLetsGoOfItsMutex) {
  EXPECT_EQ(RunSystemInfoTool(seams), 0);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(instanceHeldWhileShown);
  EXPECT_FALSE(NamedMutex::Exists(SuiteMutexTable::Name(suite::SUITE_MUTEX_SYSINFO)));
  // Unlike the instance mutex, this one is still held after the tool's function returns.
  EXPECT_TRUE(NamedMutex::Exists(SuiteMutexTable::Name(suite::SUITE_MUTEX_BOOT_COMMON)));
}

TEST_F(SystemInfoToolTest, ASecondInstanceEndsShowingNothing) {
  NamedMutex first = Hold(suite::SUITE_MUTEX_SYSINFO);
  EXPECT_EQ(RunSystemInfoTool(seams), 0);
  EXPECT_EQ(shown, 0);
}

TEST_F(SystemInfoToolTest, StaysOutOfTheInstallersWayUnlessItIsInstalling) {
  NamedMutex installer = Hold(suite::SUITE_MUTEX_INST_COMMON);
  EXPECT_EQ(RunSystemInfoTool(seams), 0);
  EXPECT_EQ(shown, 0);
  // The first mutex is still held; this second one beside it is what lets the tool run.
  NamedMutex installing = Hold(suite::SUITE_MUTEX_INSTALLER_INSTALLING);
  EXPECT_EQ(RunSystemInfoTool(seams), 0);
  // A total over both runs: the first added nothing, the second one.
  EXPECT_EQ(shown, 1);
}

TEST_F(SystemInfoToolTest, UnderWow64TheSiblingTakesOverWhenItStarts) {
  seams.isWow64 = [] { return true; };
  seams.launchSibling64 = [] { return true; };
  EXPECT_EQ(RunSystemInfoTool(seams), 0);
  EXPECT_EQ(shown, 0);
  // A missing 64-bit build: this one shows the report itself.
  seams.launchSibling64 = LaunchSibling64;
  // The real launcher answers false here, so the run goes on to the dialog despite WOW64.
  EXPECT_EQ(RunSystemInfoTool(seams), 0);
  EXPECT_EQ(shown, 1);
}

TEST(SiblingPath64, TheSixtyFourBitFileBesideThisOne) {
  // With the 3 units of "C:\" this makes 255 before the '.', and 255 + 6 + 1 is exactly 262.
  const std::u16string longFolder(252, u'f');
  const struct {
    std::u16string own;
    std::u16string sibling;
  } cases[] = {
      {u"C:\\Games\\orvynsysinfo.exe", u"C:\\Games\\orvynsysinfo64.exe"},
      // The last '.' counts, wherever it is.
      {u"C:\\v1.2\\tool", u"C:\\v164.exe"},
      {u"C:\\Games\\tool", u""},
      // 255 units before the '.' fit with "64.exe" and the terminator in 262; one more does not.
      {u"C:\\" + longFolder + u".exe", u"C:\\" + longFolder + u"64.exe"},
      {u"C:\\" + longFolder + u"x.exe", u""},
  };
  // The length of the path is printed to tell which case failed.
  for (const auto& c : cases)
    EXPECT_EQ(SiblingPath64(c.own), c.sibling) << c.own.size();
}

TEST_F(SystemInfoToolTest, UnderTheWrapperItsOwnDialogShows) {
  struct PresentWrapper : platform::WrapperEntryPoints {
    int32_t IsTransgaming() override { return 1; }
  } wrapper;
  seams.wrapper = &wrapper;
  // Both answers would end the run with nothing shown, so the count of 1 below proves that the
  // wrapper is asked about first.
  seams.isWow64 = [] { return true; };
  seams.launchSibling64 = [] { return true; };  // not asked under the wrapper
  EXPECT_EQ(RunSystemInfoTool(seams), 0);
  EXPECT_EQ(nativeShown, 1);
  EXPECT_EQ(shown, 0);
}

}  // namespace
}  // namespace orvyn::sysinfo
