#pragma once
// The launcher window's procedure: the only place where the work of other threads and other
// processes meets the window and the page. The worker and the peer links send it private
// messages; it forwards progress to the page, shows boxes, relays notices to the
// character-creation client and runs the three timers (page calls, the updater's heartbeat and
// liveness, the client's heartbeat, liveness and the window's visibility).
#include <functional>
#include <memory>

#include "launcher/boxes/launcher_boxes.h"
#include "launcher/core/launcher_context.h"
#include "launcher/core/peer_link_state.h"
#include "launcher/core/peer_sender.h"
#include "launcher/core/window_messenger.h"
#include "launcher/core/worker_control.h"
#include "launcher/links/copy_data_link.h"
#include "launcher/links/peer_identity.h"
#include "launcher/window/launcher_window.h"
#include "platform/core/clock.h"
#include "platform/ipc/copy_data_endpoint.h"
#include "suite/messaging/mailbox.h"

namespace orvyn::launcher {

inline constexpr uint32_t PAGE_CALL_PERIOD_MS = 33;
inline constexpr uint32_t HEARTBEAT_PERIOD_MS = 1000;
inline constexpr uint32_t CLIENT_START_LIMIT_MS = 10000;
inline constexpr uint32_t CLIENT_SILENCE_LIMIT_MS = 2000;
// How long WM_DESTROY serves the worker's messages while it waits for the worker to end.
inline constexpr uint32_t WORKER_END_WAIT_MS = 30000;
inline constexpr const char* LAUNCHER_WINDOW_CLASS = "ORVYNLauncher";

struct LauncherProcedureSeams {
  LauncherWindow& window;
  LauncherBoxes& boxes;
  LauncherContext& context;
  PeerSender& peers;
  WindowMessenger& messenger;
  PeerLinkState& links;
  PeerCheck& senders;
  suite::Mailbox& mailbox;
  PendingErrorState& pending;
  platform::Clock& clock;
  platform::Sleeper& sleeper;
  // Creates and starts the worker for the window (WM_CREATE); the process's worker afterwards
  // is GetWorkerControl().
  std::function<void(platform::WindowHandle window)> createWorker;
  // Deletes the worker, whose thread has ended (WM_DESTROY).
  std::function<void()> destroyWorker;
  // The worker's thread has ended (or there is none).
  std::function<bool()> workerFinished;
  // Lets the message sheets finish their loads.
  std::function<void()> tickSheets;
  // The window's door for other processes' WM_COPYDATA; null in tests that need none.
  std::function<std::unique_ptr<platform::CopyDataEndpoint>(platform::WindowHandle)> openEndpoint;
};

class LauncherProcedure {
 public:
  explicit LauncherProcedure(const LauncherProcedureSeams& seams);
  ~LauncherProcedure();
  LauncherProcedure(const LauncherProcedure&) = delete;
  LauncherProcedure& operator=(const LauncherProcedure&) = delete;

  platform::LResult Handle(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                           platform::LParam lParam);

  // The three timers' work, one tick each.
  void OnPageCallTimer();
  void OnUpdaterTimer(platform::WindowHandle window);
  void OnClientTimer(platform::WindowHandle window);

  CopyDataLink* Link() const { return m_link.get(); }

 private:
  platform::LResult OnCreate(platform::WindowHandle window);
  platform::LResult OnDestroy(platform::WindowHandle window);
  platform::LResult OnClose(platform::WindowHandle window, platform::WParam wParam,
                            platform::LParam lParam);
  platform::LResult OnTimer(platform::WindowHandle window, platform::WParam id,
                            platform::LParam lParam);
  platform::LResult OnPrivateMessage(platform::WindowHandle window, uint32_t message,
                                     platform::WParam wParam, platform::LParam lParam);
  void RefreshWindows(platform::WindowHandle window);

  LauncherProcedureSeams m_seams;
  std::unique_ptr<CopyDataLink> m_link;
  std::unique_ptr<platform::CopyDataEndpoint> m_endpoint;
};

// The process's procedure object (set by the shell before the window is made).
void SetLauncherProcedure(LauncherProcedure* procedure);
LauncherProcedure* GetLauncherProcedure();

// The window class's procedure: the process's procedure object's handling, else the default.
platform::LResult LauncherWindowProc(platform::WindowHandle window, uint32_t message,
                                     platform::WParam wParam, platform::LParam lParam);

}  // namespace orvyn::launcher
