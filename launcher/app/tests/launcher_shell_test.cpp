// The launcher's window side as start-up makes it, with a browser that cannot be made: what was
// made before the failure (the main window and the worker it started) never outlives the shell.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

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
  bool RunScript(const std::u16string&) override { return false; }
  bool IsBusy() const override { return false; }
  int GetDocumentCompleteCount() const override { return 0; }
  platform::WindowHandle HostWindow() const override { return platform::NULL_WINDOW; }
  void Close() override {}
};

TEST(LauncherShell, ABrowserThatCannotBeMadeLeavesNoWindowAndNoWorkerBehind) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display (xvfb-run)";
  const testsupport::TempFolder folder("launcher-shell");
  const testsupport::ScopedEnv runtime("ORVYN_RUNTIME_DIR", folder.Path("runtime"));
  const testsupport::ScopedEnv boxLog(platform::BOX_LOG_VARIABLE, folder.Path("boxes.log"));
  LauncherContext context;
  LauncherSheets sheets;
  sheets.Load(1);
  LauncherBoxes boxes;
  platform::WindowHandle window = platform::NULL_WINDOW;
  {
    PlatformLauncherShell shell(context, sheets, boxes, std::make_unique<UnmadeBrowser>());
    LauncherWindowSettings settings;
    settings.className = "ORVYNLauncherShellTest";
    settings.title = "ORVYNLauncherShellTest";
    EXPECT_FALSE(shell.CreateLauncherWindow(settings));
    EXPECT_TRUE(foundation::ErrorCodeStack::Contains(ERR_BROWSER_HOST_INIT));
    window = shell.MainWindow();
    ASSERT_TRUE(platform::IsWindow(window));
    ASSERT_NE(GetLauncherWorker(), nullptr) << "the window's creation starts the worker";
  }
  EXPECT_EQ(GetLauncherWorker(), nullptr);
  EXPECT_FALSE(platform::IsWindow(window));
  foundation::ErrorCodeStack::Clear();
  SetClosing(false);
}

}  // namespace
}  // namespace orvyn::launcher
