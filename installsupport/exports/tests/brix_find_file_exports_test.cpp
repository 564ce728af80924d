/*
 * Calls the installer library's exports through the function pointers of BrixLibrary, on a
 * temporary folder made for each test, and compares their answers with what the system itself
 * reports. The exports take no handle, so mode, walk and last error live inside the library from
 * one call to the next. The order is therefore fixed: set the mode, start the walk with Init, read
 * it with Next until it answers 0, then ask for the error. The mutex tests add a second process,
 * because they are about what another program sees.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "installsupport/exports/tests/brix_library.h"
#include "installsupport/exports/tests/brix_test_system.h"
#include "installsupport/findfile/tests/temp_tree.h"
#include "platform/core/wide_text.h"
#include "platform/mutex/lock_folder.h"
#include "platform/mutex/tests/holder/mutex_holder_process.h"
#include "suite/startup/suite_mutex_table.h"
#include "testsupport/scoped_env.h"

namespace orvyn::installsupport {
namespace {

using Holder = platform::test_support::MutexHolderProcess;

// What the exports answer for a text that names nothing.
constexpr int ERROR_INVALID_NAME_CODE = 123;

std::u16string Wide(const std::string& utf8) {
  return platform::Utf8ToUtf16(utf8);
}

std::string Narrow(const char16_t* wide) {
  return platform::Utf16ToUtf8(wide);
}

// A relative path as the walk reports it: '/' stands for the system's separator.
std::string Reported(std::string path) {
  // Both separators are ASCII, so the cast to char loses nothing. On Windows "/bin/game.exe"
  // becomes "\bin\game.exe"; on Linux the text stays as it is.
  std::replace(path.begin(), path.end(), '/', static_cast<char>(WalkSeparator()));
  return path;
}

std::string MutexName(suite::SuiteMutexId id) {
  return std::string(suite::SuiteMutexTable::Name(id));
}

using testsupport::ScopedEnv;

class BrixExportsTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, which would otherwise call null function
  // pointers.
  void SetUp() override { ASSERT_TRUE(m_brix.Loaded()) << m_brix.Problem(); }

  BrixLibrary m_brix;
  TempTree m_tree;
};

// The multisets ignore the order but not repeats: a missing name, an extra one, or one listed
// twice all fail. So does a marker such as "<ordinal only>" that ExportedNames adds.
TEST_F(BrixExportsTest, ExactlyTheTwentyNamesAreExported) {
  const std::vector<std::string> exported = m_brix.File().ExportedNames();
  EXPECT_EQ(std::multiset<std::string>(exported.begin(), exported.end()),
            std::multiset<std::string>(kBrixExports.begin(), kBrixExports.end()));
}

TEST_F(BrixExportsTest, DeleteWalkEmptiesTheFolderThroughTheExports) {
  m_tree.File("bin/game.exe");
  m_tree.File("readme.txt");
  m_tree.Folder("logs");
  // The installer may write the root with back-slashes.
  std::string root = testsupport::Utf8Text(m_tree.Root());
  std::u16string wideRoot = Wide(root);
  std::replace(wideRoot.begin(), wideRoot.end(), u'/', u'\\');

  // Mode 1 makes the walk delete what it reports. The mode outlasts the walk, so it is set back to
  // 0 at the end.
  EXPECT_EQ(m_brix.FindFile_SetMode(1), 1);
  ASSERT_EQ(m_brix.FindFile_Init(wideRoot.c_str()), 1);
  std::vector<std::pair<int, std::string>> reports;
  char16_t out[1024];
  // The limit of 100 reports ends the loop even if the walk never answers 0.
  for (int result; (result = m_brix.FindFile_Next(out)) != 0 && reports.size() < 100;)
    reports.emplace_back(result, Narrow(out));
  // 1 reports a file and 2 a folder. A folder follows its contents, since it has to be empty
  // before it can be removed; the root therefore comes last, with an empty text as its relative
  // path.
  EXPECT_EQ(reports, (std::vector<std::pair<int, std::string>>{{1, Reported("/bin/game.exe")},
                                                               {2, Reported("/bin")},
                                                               {2, Reported("/logs")},
                                                               {1, Reported("/readme.txt")},
                                                               {2, ""}}));
  EXPECT_EQ(m_brix.FindFile_GetErrorStatus(), 0);
  EXPECT_FALSE(std::filesystem::exists(m_tree.Root()));
  // The planted character shows that a call after the end writes an empty text instead of leaving
  // the buffer alone.
  out[0] = u'x';
  EXPECT_EQ(m_brix.FindFile_Next(out), 0);
  EXPECT_EQ(out[0], u'\0');
  EXPECT_EQ(m_brix.FindFile_SetMode(0), 0);
}

TEST_F(BrixExportsTest, WalkOfAMissingFolderRecordsTheSystemsError) {
  const std::string missing = testsupport::Utf8Text(m_tree.Root()) + "/missing";
  // The expected number is taken from the system at run time, as it need not be the same on each
  // platform; the check for 0 makes sure the search really failed.
  const int systemError = SearchErrorOf(missing);
  ASSERT_NE(systemError, 0);
  EXPECT_EQ(m_brix.FindFile_Init(Wide(missing).c_str()), 0);
  EXPECT_EQ(m_brix.FindFile_GetErrorStatus(), systemError);
  // After a failed Init there is no walk to go on with, so Next answers 0 even without a buffer.
  EXPECT_EQ(m_brix.FindFile_Next(nullptr), 0);
  EXPECT_EQ(m_brix.FindFile_Init(nullptr), 0);
  EXPECT_EQ(m_brix.FindFile_SetVersion(0x0102), 0x0102);
}

// A text holding an unpaired surrogate names no path. Read with U+FFFD in its place it would name
// the folder beside it that really carries that character, and a delete walk would empty it.
TEST_F(BrixExportsTest, APathWithAnUnpairedSurrogateIsRefusedAndNamesNothing) {
  // The bytes EF BF BD are U+FFFD in UTF-8: this is the folder that a lossy reading of the path
  // would reach.
  m_tree.File("game\xEF\xBF\xBD/keep.txt");
  m_tree.File("other/keep.txt");
  const std::u16string root = Wide(testsupport::Utf8Text(m_tree.Root()));
  // The first and last unit of the high surrogates (D800 to DBFF) and of the low ones (DC00 to
  // DFFF).
  for (const char16_t unit :
       {char16_t{0xD800}, char16_t{0xDBFF}, char16_t{0xDC00}, char16_t{0xDFFF}}) {
    SCOPED_TRACE(static_cast<int>(unit));
    const std::u16string path = root + u"/game" + unit;
    // A walk left half read is not taken up again after the refusal.
    m_brix.FindFile_SetMode(0);
    ASSERT_EQ(m_brix.FindFile_Init(root.c_str()), 1);
    // Delete mode is on for the refused calls, so a path misread as the neighbouring folder would
    // cost keep.txt and show up below.
    m_brix.FindFile_SetMode(1);

    EXPECT_EQ(m_brix.FindFile_Init(path.c_str()), 0);
    EXPECT_EQ(m_brix.FindFile_GetErrorStatus(), ERROR_INVALID_NAME_CODE);
    char16_t out[1024];
    EXPECT_EQ(m_brix.FindFile_Next(out), 0);
    EXPECT_EQ(m_brix.GetNumberOfFileAndDir(path.c_str()), -1);
    EXPECT_EQ(m_brix.CheckTargetSpace_MB(path.c_str(), 1), ERROR_INVALID_NAME_CODE);
    m_brix.FindFile_SetMode(0);
    EXPECT_TRUE(m_tree.Exists("game\xEF\xBF\xBD/keep.txt"));
    EXPECT_TRUE(m_tree.Exists("other/keep.txt"));
  }
}

TEST_F(BrixExportsTest, FolderCountAndFreeSpace) {
  const std::u16string root = Wide(testsupport::Utf8Text(m_tree.Root()));
  // An empty folder counts 0, while a missing one or a null path answers -1, so callers can tell
  // the two apart.
  EXPECT_EQ(m_brix.GetNumberOfFileAndDir(root.c_str()), 0);
  m_tree.File("a.txt");
  m_tree.Folder("b");
  EXPECT_EQ(m_brix.GetNumberOfFileAndDir(root.c_str()), 2);
  EXPECT_EQ(m_brix.GetNumberOfFileAndDir((root + u"/missing").c_str()), -1);
  EXPECT_EQ(m_brix.GetNumberOfFileAndDir(nullptr), -1);

  // The maker's folder does not exist yet: its parent is measured.
  EXPECT_EQ(m_brix.CheckTargetSpace_MB((root + u"\\Kestrel\\").c_str(), 1), 0);
  // Some two billion megabytes are more than the volume is expected to have free. Too little space
  // is -1; a failed query gives the system's positive error number instead.
  EXPECT_EQ(m_brix.CheckTargetSpace_MB(root.c_str(), 0x7FFFFFFF), -1);
  // Here the parent is missing as well, so measuring the parent does not help and the error comes
  // through.
  const std::string deeper = testsupport::Utf8Text(m_tree.Root()) + "/missing/deeper";
  const int systemError = FreeSpaceErrorOf(deeper);
  ASSERT_NE(systemError, 0);
  EXPECT_EQ(m_brix.CheckTargetSpace_MB(Wide(deeper).c_str(), 1), systemError);
}

TEST_F(BrixExportsTest, RegistryKeyComesAndGoes) {
  ScopedEnv config("XDG_CONFIG_HOME", testsupport::Utf8Text(m_tree.Root()).c_str());
  // The variable moves only the Linux store. On Windows the keys are in the machine's real
  // registry, where an aborted run could leave them behind.
  ASSERT_FALSE(MakerKeyExists()) << "left over from an earlier run";
  EXPECT_EQ(m_brix.CreateBrixRegistry(u"HALCYON - Tidewake"), 1);
  EXPECT_TRUE(MakerKeyExists("HALCYON - Tidewake"));
  // The name must match in case: the lower-case spelling answers 0 and the key stays.
  EXPECT_EQ(m_brix.DeleteBrixRegistry(u"halcyon - tidewake"), 0);
  EXPECT_TRUE(MakerKeyExists("HALCYON - Tidewake"));
  EXPECT_EQ(m_brix.DeleteBrixRegistry(u"HALCYON - Tidewake"), 1);
  // Deleting the last key below the maker's key takes the maker's key with it.
  EXPECT_FALSE(MakerKeyExists());
  EXPECT_EQ(m_brix.CreateBrixRegistry(nullptr), -1);
  EXPECT_EQ(m_brix.CreateBrixRegistry(u"..\\..\\..\\outside"), -1);
  EXPECT_LT(m_brix.DeleteBrixRegistry(nullptr), 0);
  EXPECT_FALSE(MakerKeyExists());
}

TEST_F(BrixExportsTest, AKeyNameWithAnUnpairedSurrogateIsRefused) {
  ScopedEnv config("XDG_CONFIG_HOME", testsupport::Utf8Text(m_tree.Root()).c_str());
  ASSERT_FALSE(MakerKeyExists()) << "left over from an earlier run";
  const std::u16string unpaired = std::u16string(u"HALCYON ") + char16_t{0xD800};
  EXPECT_EQ(m_brix.CreateBrixRegistry(unpaired.c_str()), -1);
  EXPECT_FALSE(MakerKeyExists("HALCYON \xEF\xBF\xBD"));
  // The key that really has U+FFFD in its name now exists, so a delete that replaced the surrogate
  // would find it and remove it.
  ASSERT_EQ(m_brix.CreateBrixRegistry(u"HALCYON \uFFFD"), 1);
  // Delete answers a refused name with the negated error, -123, where Create answers a plain -1.
  EXPECT_EQ(m_brix.DeleteBrixRegistry(unpaired.c_str()), -ERROR_INVALID_NAME_CODE);
  EXPECT_TRUE(MakerKeyExists("HALCYON \xEF\xBF\xBD"));
  EXPECT_EQ(m_brix.DeleteBrixRegistry(u"HALCYON \uFFFD"), 1);
  EXPECT_FALSE(MakerKeyExists());
}

class BrixMutexExportsTest : public BrixExportsTest {
 protected:
  void SetUp() override {
    BrixExportsTest::SetUp();
    m_lockDir.emplace(platform::LOCK_DIR_VARIABLE, testsupport::Utf8Text(m_tree.Root()).c_str());
  }
  // A test may end with the installer mutex held, as InstallerSingleInstanceMutex does; the
  // library can outlive the fixture, so the mutex is given up here.
  void TearDown() override { m_brix.DeleteZenithMutex(); }

  // Filled in SetUp, once the tree's path is known. As a member of the derived class it goes
  // before m_tree does.
  std::optional<ScopedEnv> m_lockDir;
};

TEST_F(BrixMutexExportsTest, CheckSeesTheSuiteRunningInAnotherProcess) {
  EXPECT_EQ(m_brix.CheckZenithMutex(), 0);
  {
    Holder game(MutexName(suite::SUITE_MUTEX_GAME_COMMON).c_str(), Holder::OPEN);
    ASSERT_TRUE(game.Ready());
    EXPECT_EQ(m_brix.CheckZenithMutex(), -2);
    Holder boot(MutexName(suite::SUITE_MUTEX_BOOT_COMMON).c_str(), Holder::OPEN);
    ASSERT_TRUE(boot.Ready());
    // With both mutexes open the boot's -1 wins over the game's -2.
    EXPECT_EQ(m_brix.CheckZenithMutex(), -1);
  }
  EXPECT_EQ(m_brix.CheckZenithMutex(), 0);
}

TEST_F(BrixMutexExportsTest, InstallerSingleInstanceMutex) {
  EXPECT_EQ(m_brix.CreateZenithMutex(), 0);
  EXPECT_EQ(m_brix.CreateZenithMutex(), 0) << "the second call gives up the first handle";
  {
    Holder other(MutexName(suite::SUITE_MUTEX_INSTALLER).c_str(), Holder::OPEN);
    ASSERT_TRUE(other.Ready());
    EXPECT_FALSE(other.SawItNew());
  }
  // One delete is enough after two creates, because the second create replaced the handle instead
  // of adding one. The new holder below proves it by finding no mutex there.
  EXPECT_NE(m_brix.DeleteZenithMutex(), 0);
  {
    Holder other(MutexName(suite::SUITE_MUTEX_INSTALLER).c_str(), Holder::OWN);
    ASSERT_TRUE(other.Ready());
    EXPECT_TRUE(other.SawItNew()) << "nothing was left held";
    // While another process has the mutex the call answers -4, and it succeeds again once that
    // holder is gone.
    EXPECT_EQ(m_brix.CreateZenithMutex(), -4);
  }
  EXPECT_EQ(m_brix.CreateZenithMutex(), 0);
}

TEST_F(BrixMutexExportsTest, InstallerMutexesStayForTheProcess) {
  struct Case {
    // A pointer to a field that is itself a function pointer: the call below first picks the field
    // from m_brix, then calls through it.
    BrixLibrary::NoArgs BrixLibrary::*create;
    suite::SuiteMutexId id;
  };
  const Case cases[] = {
      {&BrixLibrary::CreateInstallerMutex, suite::SUITE_MUTEX_INST_COMMON},
      {&BrixLibrary::CreateInstaller_Inst_Mutex, suite::SUITE_MUTEX_INSTALLER_INSTALLING},
      {&BrixLibrary::CreateInstaller_Uninst_Mutex, suite::SUITE_MUTEX_INSTALLER_UNINSTALLING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ((m_brix.*c.create)(), 0);
    Holder other(MutexName(c.id).c_str(), Holder::OPEN);
    ASSERT_TRUE(other.Ready());
    // The mutex was already there for the other process, so the library keeps its handle after the
    // export has returned.
    EXPECT_FALSE(other.SawItNew());
  }
}

}  // namespace
}  // namespace orvyn::installsupport
