// The launcher's window side as start-up makes it: the browser is prepared during the window's
// search for an updater and made after it; with a browser that cannot be made, what was made
// before the failure (the main window and the worker it started) never outlives the shell.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "launcher/app/platform_launcher_shell.h"
#include "launcher/browser/browser_host.h"
#include "launcher/worker/launcher_worker.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "platform/ui/window.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"

namespace orvyn::launcher {
namespace {

class UnmadeBrowser final : public BrowserHost {
 public:
  bool Create(platform::WindowHandle, BrowserSite&, const BrowserSettings&) override {
    foundation::ErrorCodeStack::Push(ERR_BROWSER_HOST_INIT);
    return false;
  }
  void Navigate(const std::u16string&) override {}
  using BrowserHost::RunScript;
  bool RunScript(const std::u16string&, const std::function<void(uint64_t)>&) override {
    return false;
  }
  bool IsBusy() const override { return false; }
  std::u16string ShownAddress() const override { return {}; }
  int GetDocumentCompleteCount() const override { return 0; }
  platform::WindowHandle HostWindow() const override { return platform::NULL_WINDOW; }
  void Close() override {}
};

// Notes what the shell asks of the browser, and when.
class RecordingBrowser final : public BrowserHost {
 public:
  void Prepare(const BrowserSettings& settings) override {
    calls.push_back(std::string("prepare") + (GetLauncherWorker() != nullptr ? " in search" : "") +
                    (std::this_thread::get_id() == m_thread ? "" : " elsewhere"));
    prepared = settings.allowedOrigins;
  }
  bool Create(platform::WindowHandle, BrowserSite&, const BrowserSettings& settings) override {
    calls.push_back("create");
    created = settings.allowedOrigins;
    return true;
  }
  void Navigate(const std::u16string&) override { calls.push_back("navigate"); }
  using BrowserHost::RunScript;
  bool RunScript(const std::u16string&, const std::function<void(uint64_t)>&) override {
    return false;
  }
  bool IsBusy() const override { return false; }
  std::u16string ShownAddress() const override { return {}; }
  int GetDocumentCompleteCount() const override { return 0; }
  platform::WindowHandle HostWindow() const override { return platform::NULL_WINDOW; }
  void Close() override {}

  std::vector<std::string> calls;
  std::vector<std::string> prepared;
  std::vector<std::string> created;

 private:
  std::thread::id m_thread = std::this_thread::get_id();
};

class LauncherShell : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display (xvfb-run)";
    m_sheets.Load(1);
    m_settings.className = "ORVYNLauncherShellTest";
    m_settings.title = "ORVYNLauncherShellTest";
  }
  void TearDown() override {
    foundation::ErrorCodeStack::Clear();
    SetClosing(false);
  }

  const testsupport::TempFolder m_folder{"launcher-shell"};
  const testsupport::ScopedEnv m_runtime{"ORVYN_RUNTIME_DIR", m_folder.Path("runtime")};
  const testsupport::ScopedEnv m_boxLog{platform::BOX_LOG_VARIABLE, m_folder.Path("boxes.log")};
  LauncherContext m_context;
  LauncherSheets m_sheets;
  LauncherBoxes m_boxes;
  LauncherWindowSettings m_settings;
};

// The browser's session and view are made in the window's first pause of its search for an
// updater, on the window's thread, with the settings the browser is then made with; the browser
// is made, and its pages asked for, only after the search.
TEST_F(LauncherShell, TheBrowserIsPreparedDuringTheSearchAndMadeAfterIt) {
  auto owned = std::make_unique<RecordingBrowser>();
  RecordingBrowser& browser = *owned;
  {
    PlatformLauncherShell shell(m_context, m_sheets, m_boxes, std::move(owned));
    ASSERT_TRUE(shell.CreateLauncherWindow(m_settings));
    EXPECT_EQ(browser.calls,
              (std::vector<std::string>{"prepare in search", "create", "navigate", "navigate"}));
    EXPECT_EQ(browser.prepared, browser.created);
  }
  EXPECT_EQ(GetLauncherWorker(), nullptr);
}

TEST_F(LauncherShell, ABrowserThatCannotBeMadeLeavesNoWindowAndNoWorkerBehind) {
  platform::WindowHandle window = platform::NULL_WINDOW;
  {
    PlatformLauncherShell shell(m_context, m_sheets, m_boxes, std::make_unique<UnmadeBrowser>());
    EXPECT_FALSE(shell.CreateLauncherWindow(m_settings));
    EXPECT_TRUE(foundation::ErrorCodeStack::Contains(ERR_BROWSER_HOST_INIT));
    window = shell.MainWindow();
    ASSERT_TRUE(platform::IsWindow(window));
    ASSERT_NE(GetLauncherWorker(), nullptr) << "the window's creation starts the worker";
  }
  EXPECT_EQ(GetLauncherWorker(), nullptr);
  EXPECT_FALSE(platform::IsWindow(window));
}

}  // namespace
}  // namespace orvyn::launcher
