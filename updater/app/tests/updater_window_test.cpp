// The updater window and its task on two threads: the window's end while the task still sends
// its reports through it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "platform/ui/window.h"
#include "testsupport/wait_until.h"
#include "updater/app/updater_view.h"
#include "updater/app/updater_window.h"
#include "updater/core/tests/scratch_folder.h"
#include "updater/core/tests/task_fakes.h"
#include "updater/core/updater_codes.h"

namespace orvyn::updater {
namespace {

// A caller that takes every report and counts the progress reports.
class CountingLink final : public CallerLinkChannel {
 public:
  bool Listen(platform::WindowHandle) override { return true; }
  void Close() override {}
  bool Send(CallerLinkType type, platform::WParam, const RecordBytes&) override {
    if (type == UPDATER_LINK_PROGRESS)
      progress.fetch_add(1);
    return true;
  }
  bool IsFromCaller() override { return true; }
  bool HasCallerEnded() override { return false; }

  std::atomic<int> progress{0};
};

TEST(UpdaterWindowThreads, TheWindowMayGoWhileTheTaskStillReportsThroughIt) {
  testing::ScratchFolder root;
  root.Write("downloads/D1.patch", "patch");
  root.Write("downloads/GamePatchInstall.list", root / "downloads/D1.patch" + "\n");
  testing::FakeInstallBackend backend;
  backend.Script({{{3}, {}, 1}});  // at work until it is cancelled
  CountingLink link;
  UpdaterStartup startup;
  UpdaterWindowContext context;
  context.startup = &startup;
  context.taskConfig.showMode = SHOW_MODE_GAME;
  context.taskConfig.listFolder = Utf8String((root / "downloads").c_str());
  context.taskConfig.targetFolder = root / "game";
  context.taskConfig.hasCaller = true;
  context.taskConfig.startup = &startup;
  context.backend = &backend;
  context.link = &link;
  context.clock = &platform::CurrentClock();
  context.sleeper = &platform::DefaultSystemSleeper();
  SetUpdaterWindowContext(&context);
  ASSERT_TRUE(platform::RegisterWindowClass({UPDATER_WINDOW_CLASS, UpdaterWindowProc}));
  platform::WindowCreation creation;
  creation.className = UPDATER_WINDOW_CLASS;
  creation.parent = platform::HWND_MESSAGE;
  const platform::WindowHandle window = platform::CreateWindow(creation);
  ASSERT_NE(window, platform::NULL_WINDOW);
  EXPECT_EQ(GetUpdaterWindow(), window);

  UpdaterTask::Instance()->StartGameInstall();
  EXPECT_TRUE(testsupport::WaitUntil([&] { return link.progress.load() > 20; }));
  // Its end writes the window's handle while the task reads it for every report.
  platform::DestroyWindow(window);
  EXPECT_EQ(GetUpdaterWindow(), platform::NULL_WINDOW);
  DestroyUpdaterTask();
  DestroyUpdaterView();
  platform::UnregisterWindowClass(UPDATER_WINDOW_CLASS);
  SetUpdaterWindowContext(nullptr);
}

}  // namespace
}  // namespace orvyn::updater
