#include "launcher/app/platform_launcher_shell.h"

#include <cstdlib>

#include "foundation/errors/error_code_stack.h"
#include "launcher/app/launcher_window_class.h"
#include "launcher/app/system_browser_host.h"
#include "launcher/core/peer_link_state.h"
#include "launcher/estimator/progress_estimator.h"
#include "launcher/procedure/launcher_procedure.h"
#include "launcher/skin/skin_resources.h"
#include "launcher/window/launcher_window.h"
#include "launcher/window/page_text_helpers.h"
#include "platform/core/environment.h"
#include "platform/ui/messages.h"
#include "platform/ui/native_window.h"
#include "platform/ui/window.h"
#include "suite/messaging/mailbox.h"
#include "suite/publisher/publisher_addresses.h"
#include "suite/timeline/timeline.h"
#include "updater/link/caller_link_records.h"

namespace orvyn::launcher {
namespace {

namespace ecs = foundation::ErrorCodeStack;

constexpr int ERR_WINDOW_OBJECT = 30403;
constexpr int ERR_WINDOW_CLASS = 30401;
constexpr int ERR_MAIN_WINDOW = 30402;
constexpr const char* UPDATER_COPY = "/downloads/orvynupdater.exe";
// The shortest pause of the window's creation that the browser's preparation may take: the
// search's pauses, or the one after an old updater was told to quit, not the short one before it.
constexpr uint32_t PREPARING_PAUSE_MS = 500;

std::string CertificateAuthorityFile() {
  return platform::GetEnvironmentValue("ORVYN_CA_FILE").value_or("");
}

}  // namespace

PlatformLauncherShell::PlatformLauncherShell(LauncherContext& context, LauncherSheets& sheets,
                                             LauncherBoxes& boxes,
                                             std::unique_ptr<BrowserHost> browser)
    : m_context(context),
      m_sheets(sheets),
      m_boxes(boxes),
      m_browser(browser ? std::move(browser) : MakeSystemBrowserHost()),
      m_environment(context) {}

PlatformLauncherShell::~PlatformLauncherShell() {
  // A window left behind (one whose making failed half-way) goes, and its worker with it, while
  // the seams they lean on are still here.
  Shutdown();
  SetLauncherProcedure(nullptr);
  m_procedure.reset();
  // The window object leans on this shell's browser and seams: it goes first.
  DestroyLauncherWindowObject();
  m_window = nullptr;
}

bool PlatformLauncherShell::CreateLauncherWindow(const LauncherWindowSettings& settings) {
  platform::InitializeUi();
  const LauncherWindowSeams seams{*m_browser,
                                  m_messenger,
                                  m_processes,
                                  m_context,
                                  m_environment,
                                  suite::PublisherAddresses::FromEnvironment(),
                                  CertificateAuthorityFile(),
                                  platform::DefaultSystemClock(),
                                  platform::DefaultSystemSleeper(),
                                  nullptr};
  m_window = CreateLauncherWindowObject(settings.browserTypeAbove1 ? 1 : 0, seams,
                                        settings.versionLabel, settings.launchMode);
  if (m_window == nullptr) {
    ecs::Push(ERR_WINDOW_OBJECT);
    return false;
  }

  m_className = settings.className;
  // A class left registered by an earlier window of this process is as good as a new one.
  if (!RegisterLauncherWindowClass(m_className) && m_className.empty()) {
    ecs::Push(ERR_WINDOW_CLASS);
    return false;
  }

  const LauncherPaths& paths = m_context.Paths();
  m_senders = std::make_unique<ProcessPeerCheck>(
      PeerLinkState::Instance(),
      std::vector<std::string>{Utf8Of(paths.userPath) + UPDATER_COPY,
                               Utf8Of(paths.updaterSourcePath)},
      std::vector<std::string>{Utf8Of(paths.trialExecutable), Utf8Of(paths.trialDx11Executable)});
  // Requests go only to the updater the launcher started, as only its reports are heard.
  m_peers.SetWindowOwner(updater::UPDATER_WINDOW_CLASS,
                         [this](pid_t process) { return m_senders->IsUpdaterProcess(process); });
  m_procedure = std::make_unique<LauncherProcedure>(LauncherProcedureSeams{
      *m_window, m_boxes, m_context, m_peers, m_messenger, PeerLinkState::Instance(), *m_senders,
      suite::Mailbox::Instance(), PendingErrorState::Instance(), platform::DefaultSystemClock(),
      m_sleeper, [this](platform::WindowHandle window) { CreateWorker(window); },
      [] { DestroyLauncherWorker(); },
      [] {
        LauncherWorker* worker = GetLauncherWorker();
        return worker == nullptr || worker->IsFinished();
      },
      [this] {
        if (sheets::SheetSet* set = m_sheets.GetSheetSet())
          set->Tick();
      },
      [this](platform::WindowHandle window) {
        m_peers.SetOwnWindow(window);
        auto endpoint = platform::CopyDataEndpoint::Open(window, m_className);
        // Frames of other programs are refused before they reach the window's thread, so that a
        // flood of them cannot hold up the peers'.
        if (endpoint) {
          endpoint->SetAcceptRule([this](const platform::PeerCredentials& sender) {
            return m_senders->IsPeerProcess(sender.pid);
          });
        }
        return endpoint;
      }});
  SetLauncherProcedure(m_procedure.get());

  // The window's creation pauses in its search for a running updater; the first pause makes the
  // browser's session and view, the slowest part of making the browser, which then only hosts
  // them. The browser is still made, and its pages asked for, after the search.
  m_sleeper.RunInNextPause([this] { m_window->PrepareBrowser(); }, PREPARING_PAUSE_MS);
  const bool made = m_window->CreateMainWindow(m_className, settings.title);
  m_sleeper.Withdraw();
  if (!made) {
    ecs::Push(ERR_MAIN_WINDOW);
    return false;
  }
  suite::RecordTimelineEvent(suite::TIMELINE_LAUNCHER, "window-created");
  return m_window->CreateBrowser();
}

void PlatformLauncherShell::CreateWorker(platform::WindowHandle window) {
  const LauncherWorkerSeams seams{m_messenger,
                                  *m_window,
                                  m_boxes,
                                  m_peers,
                                  m_processes,
                                  m_patchClient,
                                  m_priority,
                                  platform::DefaultSystemClock(),
                                  m_sleeper,
                                  m_context,
                                  PeerLinkState::Instance(),
                                  ProgressEstimator::Instance()};
  LauncherWorker* worker = CreateLauncherWorker(seams);
  if (worker == nullptr)
    return;
  worker->SetLauncherWindow(window);
  worker->Start();
}

platform::WindowHandle PlatformLauncherShell::MainWindow() const {
  return m_window != nullptr ? m_window->Handle() : platform::NULL_WINDOW;
}

void PlatformLauncherShell::ShowAndRun(int showState) {
  if (m_window == nullptr)
    return;
  platform::ShowWindow(m_window->Handle(), showState);
  m_window->RunMessageLoop();
}

void PlatformLauncherShell::Shutdown() {
  // A loop ended by a quit request (the updater's silence) leaves the window behind: it goes now,
  // so the worker ends as after any close.
  const platform::WindowHandle window = MainWindow();
  if (window != platform::NULL_WINDOW && platform::IsWindow(window)) {
    SetClosing(true);
    platform::DestroyWindow(window);
  }
  if (m_window != nullptr)
    m_window->Shutdown();
  SetLauncherProcedure(nullptr);
  m_procedure.reset();
}

void PlatformLauncherShell::UnregisterWindowClass() {
  if (!m_className.empty())
    platform::UnregisterWindowClass(m_className);
}

}  // namespace orvyn::launcher
