#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "installsupport/exports/tests/brix_library.h"
#include "installsupport/findfile/tests/temp_tree.h"
#include "platform/mutex/lock_folder.h"
#include "platform/mutex/tests/holder/mutex_holder_process.h"
#include "suite/startup/suite_mutex_table.h"
#include "testsupport/scoped_env.h"

namespace orvyn::installsupport {
namespace {

using Holder = platform::test_support::MutexHolderProcess;

std::u16string Wide(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

std::string Narrow(const char16_t* wide) {
  std::string ascii;
  for (; *wide != 0; ++wide)
    ascii += static_cast<char>(*wide);
  return ascii;
}

std::string MutexName(suite::SuiteMutexId id) {
  return std::string(suite::SuiteMutexTable::Name(id));
}

using testsupport::ScopedEnv;

class BrixExportsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_brix.Loaded()) << m_brix.Problem(); }

  BrixLibrary m_brix;
  TempTree m_tree;
};

TEST_F(BrixExportsTest, ExactlyTheTwentyNamesAreExported) {
  FILE* pipe = ::popen("nm -D --defined-only " BRIX_FIND_FILE_LIBRARY, "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> defined;
  char line[512];
  while (::fgets(line, sizeof(line), pipe) != nullptr) {
    std::istringstream fields(line);
    std::string address, kind, name;
    if (fields >> address >> kind >> name)
      defined.insert(name);
  }
  EXPECT_EQ(::pclose(pipe), 0);
  EXPECT_EQ(defined, std::set<std::string>(kBrixExports.begin(), kBrixExports.end()));
}

TEST_F(BrixExportsTest, DeleteWalkEmptiesTheFolderThroughTheExports) {
  m_tree.File("bin/game.exe");
  m_tree.File("readme.txt");
  m_tree.Folder("logs");
  // The installer may write the root with back-slashes.
  std::string root = m_tree.Root().string();
  std::u16string wideRoot = Wide(root);
  std::replace(wideRoot.begin(), wideRoot.end(), u'/', u'\\');

  EXPECT_EQ(m_brix.FindFile_SetMode(1), 1);
  ASSERT_EQ(m_brix.FindFile_Init(wideRoot.c_str()), 1);
  std::vector<std::pair<int, std::string>> reports;
  char16_t out[1024];
  for (int result; (result = m_brix.FindFile_Next(out)) != 0 && reports.size() < 100;)
    reports.emplace_back(result, Narrow(out));
  EXPECT_EQ(reports,
            (std::vector<std::pair<int, std::string>>{
                {1, "/bin/game.exe"}, {2, "/bin"}, {2, "/logs"}, {1, "/readme.txt"}, {2, ""}}));
  EXPECT_EQ(m_brix.FindFile_GetErrorStatus(), 0);
  EXPECT_FALSE(std::filesystem::exists(m_tree.Root()));
  out[0] = u'x';
  EXPECT_EQ(m_brix.FindFile_Next(out), 0);
  EXPECT_EQ(out[0], u'\0');
  EXPECT_EQ(m_brix.FindFile_SetMode(0), 0);
}

TEST_F(BrixExportsTest, WalkOfAMissingFolderRecordsItsError) {
  std::u16string missing = Wide(m_tree.Root().string() + "/missing");
  EXPECT_EQ(m_brix.FindFile_Init(missing.c_str()), 0);
  EXPECT_EQ(m_brix.FindFile_GetErrorStatus(), 2);
  EXPECT_EQ(m_brix.FindFile_Next(nullptr), 0);
  EXPECT_EQ(m_brix.FindFile_Init(nullptr), 0);
  EXPECT_EQ(m_brix.FindFile_SetVersion(0x0102), 0x0102);
}

TEST_F(BrixExportsTest, FolderCountAndFreeSpace) {
  std::u16string root = Wide(m_tree.Root().string());
  EXPECT_EQ(m_brix.GetNumberOfFileAndDir(root.c_str()), 0);
  m_tree.File("a.txt");
  m_tree.Folder("b");
  EXPECT_EQ(m_brix.GetNumberOfFileAndDir(root.c_str()), 2);
  EXPECT_EQ(m_brix.GetNumberOfFileAndDir((root + u"/missing").c_str()), -1);
  EXPECT_EQ(m_brix.GetNumberOfFileAndDir(nullptr), -1);

  // The maker's folder does not exist yet: its parent is measured.
  EXPECT_EQ(m_brix.CheckTargetSpace_MB((root + u"\\Kestrel\\").c_str(), 1), 0);
  EXPECT_EQ(m_brix.CheckTargetSpace_MB(root.c_str(), 0x7FFFFFFF), -1);
  EXPECT_EQ(m_brix.CheckTargetSpace_MB((root + u"/missing/deeper").c_str(), 1), 2);
}

TEST_F(BrixExportsTest, RegistryKeyComesAndGoes) {
  ScopedEnv config("XDG_CONFIG_HOME", m_tree.Root().c_str());
  auto product = m_tree.Path("halcyon-registry/HKLM/SOFTWARE/Kestrel/HALCYON - Tidewake");
  EXPECT_EQ(m_brix.CreateBrixRegistry(u"HALCYON - Tidewake"), 1);
  EXPECT_TRUE(std::filesystem::is_directory(product));
  EXPECT_EQ(m_brix.DeleteBrixRegistry(u"halcyon - tidewake"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(product));
  EXPECT_EQ(m_brix.DeleteBrixRegistry(u"HALCYON - Tidewake"), 1);
  EXPECT_FALSE(std::filesystem::exists(product.parent_path()));
  EXPECT_EQ(m_brix.CreateBrixRegistry(nullptr), -1);
  EXPECT_EQ(m_brix.CreateBrixRegistry(u"..\\..\\..\\outside"), -1);
  EXPECT_LT(m_brix.DeleteBrixRegistry(nullptr), 0);
}

class BrixMutexExportsTest : public BrixExportsTest {
 protected:
  void SetUp() override {
    BrixExportsTest::SetUp();
    m_lockDir.emplace(platform::LOCK_DIR_VARIABLE, m_tree.Root().c_str());
  }
  void TearDown() override { m_brix.DeleteZenithMutex(); }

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
  EXPECT_NE(m_brix.DeleteZenithMutex(), 0);
  {
    Holder other(MutexName(suite::SUITE_MUTEX_INSTALLER).c_str(), Holder::OWN);
    ASSERT_TRUE(other.Ready());
    EXPECT_TRUE(other.SawItNew()) << "nothing was left held";
    EXPECT_EQ(m_brix.CreateZenithMutex(), -4);
  }
  EXPECT_EQ(m_brix.CreateZenithMutex(), 0);
}

TEST_F(BrixMutexExportsTest, InstallerMutexesStayForTheProcess) {
  struct Case {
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
    EXPECT_FALSE(other.SawItNew());
  }
}

TEST_F(BrixExportsTest, WithoutADisplayBoxesAnswerZero) {
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  EXPECT_EQ(m_brix.FindFile_DoModal_With_1Button(nullptr, u"Caption", u"Message", u"OK", 0, 1), 0);
  EXPECT_EQ(m_brix.FindFile_DoModal_With_3Buttons(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                  nullptr, 7, 9),
            0);
  EXPECT_EQ(m_brix.FindFile_ForegroundWindow(nullptr), 0);
  ASSERT_EQ(m_brix.FindFile_Init(u"/nonexistent/folder"), 0);
  EXPECT_EQ(m_brix.FindFile_Debug(), 0);
}

}  // namespace
}  // namespace orvyn::installsupport
