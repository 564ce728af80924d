// The tool as a real process under a display: it shows its window once, a second start ends at
// once, the installer keeps it away, and the close box ends it with 0.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "platform/desktop/top_level_windows.h"
#include "platform/mutex/named_mutex.h"
#include "platform/process/process.h"
#include "suite/startup/suite_mutex_table.h"
#include "sysinfo/testing/fixture_tree.h"
#include "testsupport/scoped_env.h"
#include "testsupport/wait_until.h"
#include "testsupport/x11_windows.h"

namespace orvyn::sysinfo {
namespace {

using platform::NamedMutex;
using suite::SuiteMutexTable;

constexpr uint32_t kBoundMs = 20000;

bool WindowShown(const std::string& title) {
  for (const auto& window : platform::EnumTopLevelWindows()) {
    if (window.title == title && window.visible)
      return true;
  }
  return false;
}

bool WaitFor(const std::function<bool()>& done) {
  return testsupport::WaitUntil(done, std::chrono::milliseconds(kBoundMs),
                                std::chrono::milliseconds(50));
}

// Ends a tool that still runs when the test ends, so a check that ends the test early leaves no
// window behind (nor a process that keeps the test's output open).
struct StopAtEnd {
  platform::Process& process;
  ~StopAtEnd() { process.Kill(); }
};

class ToolProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
      GTEST_SKIP() << "needs a display (run under Xvfb)";
    m_tree.MakeFolder("locks");
  }

  // The language from the boot configuration, whatever the machine's; each test takes its own,
  // so windows of tests running beside it never carry its title.
  void SetLanguage(char digit) {
    m_tree.Write("documents/My Games/HALCYON - Tidewake/ORVYN_BOOT.cfg",
                 std::string("Language\t") + digit + "\r\n");
  }

  platform::ProcessStart Start() { return platform::StartProcess({ORVYNSYSINFO_PATH}); }

  testing::FixtureTree m_tree;
  testsupport::ScopedEnv m_locks{"ORVYN_LOCK_DIR", m_tree.Path("locks")};
  testsupport::ScopedEnv m_documents{"XDG_DOCUMENTS_DIR", m_tree.Path("documents")};
};

TEST_F(ToolProcessTest, ShowsItsWindowOnceAndEndsWithZeroOnTheCloseBox) {
  SetLanguage('2');
  platform::ProcessStart first = Start();
  ASSERT_TRUE(first.Started());
  const StopAtEnd stopFirst{first.process};
  ASSERT_TRUE(WaitFor([] { return WindowShown("Systeminformation"); }))
      << "the report window did not appear";
  EXPECT_TRUE(NamedMutex::Exists(SuiteMutexTable::Name(suite::SUITE_MUTEX_BOOT_COMMON)));

  platform::ProcessStart second = Start();
  ASSERT_TRUE(second.Started());
  const StopAtEnd stopSecond{second.process};
  EXPECT_EQ(second.process.Wait(kBoundMs), 0);
  EXPECT_FALSE(first.process.Wait(0));  // the first one still shows its report

  ASSERT_TRUE(testsupport::CloseWindowsTitled("Systeminformation"));
  EXPECT_EQ(first.process.Wait(kBoundMs), 0);
  EXPECT_FALSE(NamedMutex::Exists(SuiteMutexTable::Name(suite::SUITE_MUTEX_SYSINFO)));
}

TEST_F(ToolProcessTest, WhileTheInstallerRunsItShowsNothing) {
  SetLanguage('3');
  NamedMutex installer;
  ASSERT_TRUE(installer.Create(SuiteMutexTable::Name(suite::SUITE_MUTEX_INST_COMMON)));
  platform::ProcessStart tool = Start();
  ASSERT_TRUE(tool.Started());
  std::optional<int> code = tool.process.Wait(kBoundMs);
  if (!code)
    tool.process.Kill();
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(WindowShown("Informations système"));
}

}  // namespace
}  // namespace orvyn::sysinfo
