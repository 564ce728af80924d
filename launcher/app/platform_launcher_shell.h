#pragma once
// The launcher's window side as start-up sees it, on this platform: it wires the window object,
// the procedure, the browser, the peer links and the worker to their real counterparts, makes the
// window and runs its loop.
#include <memory>

#include "launcher/app/pause_work_sleeper.h"
#include "launcher/app/process_page_environment.h"
#include "launcher/boxes/launcher_boxes.h"
#include "launcher/browser/browser_host.h"
#include "launcher/core/launcher_context.h"
#include "launcher/core/launcher_sheets.h"
#include "launcher/core/launcher_shell.h"
#include "launcher/core/peer_sender.h"
#include "launcher/core/process_starter.h"
#include "launcher/core/window_messenger.h"
#include "launcher/links/peer_identity.h"
#include "launcher/procedure/launcher_procedure.h"
#include "launcher/worker/game_patch_client.h"
#include "launcher/worker/launcher_worker.h"

namespace orvyn::launcher {

class PlatformLauncherShell final : public LauncherShell {
 public:
  // The browser is the system's page host unless one is given.
  PlatformLauncherShell(LauncherContext& context, LauncherSheets& sheets, LauncherBoxes& boxes,
                        std::unique_ptr<BrowserHost> browser = nullptr);
  ~PlatformLauncherShell() override;
  PlatformLauncherShell(const PlatformLauncherShell&) = delete;
  PlatformLauncherShell& operator=(const PlatformLauncherShell&) = delete;

  bool CreateLauncherWindow(const LauncherWindowSettings& settings) override;
  platform::WindowHandle MainWindow() const override;
  void ShowAndRun(int showState) override;
  void Shutdown() override;
  void UnregisterWindowClass() override;

 private:
  void CreateWorker(platform::WindowHandle window);

  LauncherContext& m_context;
  LauncherSheets& m_sheets;
  LauncherBoxes& m_boxes;
  std::unique_ptr<BrowserHost> m_browser;
  // The window's and the worker's sleeps.
  PauseWorkSleeper m_sleeper;
  PlatformWindowMessenger m_messenger;
  PlatformProcessStarter m_processes;
  PlatformPeerSender m_peers;
  ProcessPageEnvironment m_environment;
  ProcessGamePatchClient m_patchClient;
  PlatformPriorityControl m_priority;
  std::unique_ptr<ProcessPeerCheck> m_senders;
  std::unique_ptr<LauncherProcedure> m_procedure;
  LauncherWindow* m_window = nullptr;
  std::string m_className;
};

}  // namespace orvyn::launcher
