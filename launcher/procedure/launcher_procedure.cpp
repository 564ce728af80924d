/*
 * Runs the launcher's main window. Messages enter through LauncherWindowProc and go to the
 * installed LauncherProcedure, whose Handle lets the page look first and then routes creation,
 * closing, timers, other programs' records and the launcher's own messages. WM_CREATE sets up the
 * worker and the link, and WM_DESTROY takes them down in a fixed order. The timers judge the
 * updater and the client by the ping counts and last-reply times in the shared PeerLinkState,
 * which the link updates as answers arrive. Once OnClose raises the closing flag, timers and
 * records are ignored.
 */
#include "launcher/procedure/launcher_procedure.h"

#include <atomic>
#include <mutex>

#include "foundation/errors/error_code_stack.h"
#include "launcher/clientlink/client_link_records.h"
#include "launcher/core/launcher_messages.h"
#include "launcher/core/own_messages.h"
#include "launcher/window/page_message_box.h"
#include "platform/dialogs/message_box.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/native_window.h"
#include "platform/ui/send_message.h"
#include "platform/ui/timers.h"
#include "platform/ui/window.h"
#include "suite/messaging/message_box_request.h"
#include "updater/link/caller_link_records.h"

namespace orvyn::launcher {
namespace {

namespace ecs = foundation::ErrorCodeStack;

// Not owned. Whoever installs a procedure must take it out again before destroying it, since each
// window message goes through this pointer.
std::atomic<LauncherProcedure*> g_procedure{nullptr};

constexpr int32_t MSG_EXIT_QUESTION = 410;
constexpr int32_t MSG_LAUNCHER_CAPTION = 413;
constexpr int32_t MSG_VERSION_UPDATE_FAILED = 11000;
// Used both as the text of the box and as a code pushed on the error stack.
constexpr int32_t MSG_PATCH_UPDATE_FAILED = 11006;
constexpr int ERR_UPDATER_SILENT = 30437;
constexpr uint32_t UPDATER_QUIT_PAUSE_MS = 1000;

// Reads wParam as the address of a string held by the sender, which waits in its send. The
// reference is good only while the message is handled; null gives a shared empty string, so
// callers need no check.
const std::u16string& Text(platform::WParam wParam) {
  static const std::u16string empty;
  const auto* text = reinterpret_cast<const std::u16string*>(wParam);
  return text != nullptr ? *text : empty;
}

}  // namespace

LauncherProcedure::LauncherProcedure(const LauncherProcedureSeams& seams) : m_seams(seams) {}

// OnDestroy normally does this already; here it covers a procedure that goes without WM_DESTROY.
// The instance is compared first, so a link that another procedure has installed since then stays
// in place.
LauncherProcedure::~LauncherProcedure() {
  if (CopyDataLink::Instance() == m_link.get())
    CopyDataLink::SetInstance(nullptr);
  m_seams.boxes.SetDiversion(nullptr);
}

void SetLauncherProcedure(LauncherProcedure* procedure) {
  g_procedure = procedure;
}

LauncherProcedure* GetLauncherProcedure() {
  return g_procedure.load();
}

platform::LResult LauncherWindowProc(platform::WindowHandle window, uint32_t message,
                                     platform::WParam wParam, platform::LParam lParam) {
  // The pointer is loaded once, so the test and the call use the same value. With no procedure
  // installed, messages get the system's default handling.
  if (LauncherProcedure* procedure = g_procedure.load())
    return procedure->Handle(window, message, wParam, lParam);
  return platform::DefWindowProc(window, message, wParam, lParam);
}

platform::LResult LauncherProcedure::Handle(platform::WindowHandle window, uint32_t message,
                                            platform::WParam wParam, platform::LParam lParam) {
  // The page has the first look at every message; one it takes goes no further and is answered
  // with 0.
  if (m_seams.window.PreTranslateWindowMessage(window, message, wParam, lParam) != 0)
    return 0;
  switch (message) {
    case platform::WM_CREATE:
      return OnCreate(window);
    case platform::WM_DESTROY:
      return OnDestroy(window);
    case platform::WM_ACTIVATE:
      if (!IsClosing())
        RefreshWindows(window);
      return platform::DefWindowProc(window, message, wParam, lParam);
    case platform::WM_PAINT:
      if (m_seams.window.Paint())
        return 0;
      return platform::DefWindowProc(window, message, wParam, lParam);
    case platform::WM_ERASEBKGND:
    case platform::WM_DRAWITEM:
      return 0;
    case platform::WM_LBUTTONDOWN:
      // The whole window drags the window, and a press on it takes the keys from the page.
      platform::PostMessage(window, platform::WM_NCLBUTTONDOWN, platform::HTCAPTION, lParam);
      platform::SetFocus(window);
      return 0;
    case platform::WM_CLOSE:
      return OnClose(window, wParam, lParam);
    case platform::WM_COPYDATA:
      // The link's own result is dropped, so the sender gets the default handler's answer whether
      // the record was taken or not. While closing, or without a link, the record is not read.
      if (!IsClosing() && m_link) {
        m_link->OnCopyData(window, message, wParam,
                           reinterpret_cast<const platform::CopyDataStruct*>(lParam));
      }
      return platform::DefWindowProc(window, message, wParam, lParam);
    case platform::WM_TIMER:
      return OnTimer(window, wParam, lParam);
    default:
      // Relies on the private numbers lying in one run from WM_LAUNCHER_WAIT_PLAY to
      // WM_LAUNCHER_EXIT; one placed outside it would end in the default handler.
      if (message >= WM_LAUNCHER_WAIT_PLAY && message <= WM_LAUNCHER_EXIT)
        return OnPrivateMessage(window, message, wParam, lParam);
      return platform::DefWindowProc(window, message, wParam, lParam);
  }
}

platform::LResult LauncherProcedure::OnCreate(platform::WindowHandle window) {
  platform::SetTimer(window, LAUNCHER_TIMER_UPDATER, HEARTBEAT_PERIOD_MS);
  platform::SetTimer(window, LAUNCHER_TIMER_GAME_CLIENT, HEARTBEAT_PERIOD_MS);
  // Lowered before the worker and the link are made, as timers and records are ignored while it is
  // raised.
  SetClosing(false);
  if (m_seams.createWorker)
    m_seams.createWorker(window);

  // A record that arrives while m_link is null goes unread, so the link is built before the
  // endpoint is opened.
  m_link = std::make_unique<CopyDataLink>(
      CopyDataLinkSeams{m_seams.peers, m_seams.messenger, m_seams.links, m_seams.senders,
                        m_seams.mailbox, m_seams.pending, m_seams.clock, m_seams.sleeper});
  // The instance and the diversion are bare pointers to an object m_link owns, so both must be
  // withdrawn before m_link is reset.
  CopyDataLink::SetInstance(m_link.get());
  m_seams.boxes.SetDiversion(m_link.get());
  if (m_seams.openEndpoint) {
    m_endpoint = m_seams.openEndpoint(window);
    if (m_endpoint)
      ApplyLinkFrameRules(*m_endpoint);
  }

  platform::SetTimer(window, LAUNCHER_TIMER_PAGE_CALLS, PAGE_CALL_PERIOD_MS);

  // An updater left behind by an earlier launcher is told to end before this one needs its own.
  if (WorkerControl* worker = GetWorkerControl()) {
    if (worker->FindUpdaterWindow(false)) {
      worker->NotifyUpdaterQuit();
      m_seams.sleeper.SleepMs(UPDATER_QUIT_PAUSE_MS);
    }
  }
  return 0;
}

// The order matters: the endpoint is closed first, then the two bare pointers to the link are
// withdrawn, and only then is the link freed. The worker is asked to exit before the wait, which
// would otherwise wait for a thread that nobody has told to end, and it is deleted after it.
platform::LResult LauncherProcedure::OnDestroy(platform::WindowHandle window) {
  platform::KillTimer(window, LAUNCHER_TIMER_PAGE_CALLS);
  m_endpoint.reset();
  m_seams.boxes.SetDiversion(nullptr);
  CopyDataLink::SetInstance(nullptr);
  m_link.reset();
  if (WorkerControl* worker = GetWorkerControl())
    worker->RequestExit();
  // The worker may be inside a send to this window: its messages are served until its thread
  // has ended, so deleting it never waits on a thread that waits on this one.
  if (m_seams.workerFinished) {
    platform::WaitWhileServing(m_seams.workerFinished, WORKER_END_WAIT_MS,
                               platform::ServeDuringWait::kSentMessages);
  }
  if (m_seams.destroyWorker)
    m_seams.destroyWorker();
  platform::PostQuitMessage(0);
  return 0;
}

platform::LResult LauncherProcedure::OnClose(platform::WindowHandle window, platform::WParam wParam,
                                             platform::LParam lParam) {
  WorkerControl* worker = GetWorkerControl();
  if (worker != nullptr && worker->GetState() != WORKER_EXIT) {
    // Raised just while the question is open and lowered before the answer is looked at, so a no
    // does not leave the worker marked as asking. A worker already in WORKER_EXIT skips the
    // question.
    worker->SetAsking(true);
    const int answer = m_seams.boxes.ShowSheetMessageBox(
        MSG_EXIT_QUESTION, MSG_LAUNCHER_CAPTION, nullptr, nullptr, window, platform::MB_YESNO);
    worker->SetAsking(false);
    // Returning without the default handler is what keeps the window: nothing has been stopped yet
    // and the closing flag is still down.
    if (answer == platform::IDNO)
      return 1;
  }
  // The updater hears of the end before the closing flag stops every send to it: an install in
  // progress is cancelled and the updater told to stop.
  if (worker != nullptr) {
    if (worker->GetActivity() == ACTIVITY_INSTALLING)
      worker->StopInstall(false);
    if (worker->FindUpdaterWindow(false))
      worker->NotifyUpdaterQuit();
  }
  // From here timer ticks, incoming records and many of the private messages are passed over, so
  // what still had to reach the updater has been sent above.
  SetClosing(true);
  if (worker != nullptr && worker->GetActivity() == ACTIVITY_PATCHING &&
      worker->GetState() != WORKER_IDLE) {
    // The window stays responsive while the download winds down.
    const auto settled = [&] {
      const LauncherWorkerState state = worker->GetState();
      return state == WORKER_IDLE || state == WORKER_EXIT ||
             (m_seams.workerFinished && m_seams.workerFinished());
    };
    // Messages are pumped in each round, so a worker waiting in a send to this window can go on
    // and reach the stop. The stop is asked for again every round, without a question, until the
    // state settles.
    while (!settled()) {
      platform::PumpPendingMessages();
      m_seams.sleeper.SleepMs(1);
      worker->StopDownload(false);
    }
  }
  // The default handling of WM_CLOSE destroys the window, which brings WM_DESTROY and so
  // OnDestroy.
  return platform::DefWindowProc(window, platform::WM_CLOSE, wParam, lParam);
}

void LauncherProcedure::RefreshWindows(platform::WindowHandle window) {
  const platform::WindowHandle browser = m_seams.window.BrowserHostWindow();
  if (browser != platform::NULL_WINDOW)
    platform::UpdateWindow(browser);
  platform::UpdateWindow(window);
}

platform::LResult LauncherProcedure::OnTimer(platform::WindowHandle window, platform::WParam id,
                                             platform::LParam lParam) {
  // No tick may ping a peer or open a box once closing has begun, even while OnClose is pumping
  // messages.
  if (IsClosing())
    return 0;
  switch (id) {
    case LAUNCHER_TIMER_PAGE_CALLS:
      OnPageCallTimer();
      break;
    case LAUNCHER_TIMER_UPDATER:
      OnUpdaterTimer(window);
      break;
    case LAUNCHER_TIMER_GAME_CLIENT:
      OnClientTimer(window);
      break;
    default:
      // Timers with other ids skip the sheets and the refresh below, which run only after one of
      // the launcher's own.
      return platform::DefWindowProc(window, platform::WM_TIMER, id, lParam);
  }
  if (m_seams.tickSheets)
    m_seams.tickSheets();
  RefreshWindows(window);
  return 0;
}

void LauncherProcedure::OnPageCallTimer() {
  m_seams.window.SendQueuedPageCalls();
}

// First sends a heartbeat when none is open, then looks at how long the updater has been silent.
// An unanswered ping holds back further ones, so the last reply simply ages until the limit is
// passed.
void LauncherProcedure::OnUpdaterTimer(platform::WindowHandle window) {
  WorkerControl* worker = GetWorkerControl();
  PeerLinkState& links = m_seams.links;
  if (worker != nullptr && links.updaterPings.load() == 0 && worker->FindUpdaterWindow(true) &&
      links.updaterWindow.load() != platform::NULL_WINDOW) {
    updater::HeartbeatRecord heartbeat;
    platform::WindowHandle target = platform::NULL_WINDOW;
    {
      // The count, the priority and the target are settled under the lock, but the send comes
      // after it is released: it waits for another process, and a spin lock held that long would
      // keep other threads spinning.
      const std::lock_guard<SpinLock> lock(links.updaterLock);
      ++links.updaterPings;
      // While a client session is active both the worker and the updater are asked to run at lower
      // priority; the first heartbeat after it ends restores both.
      if (worker->IsGameSessionActive(true)) {
        worker->LowerPriority();
        heartbeat.priorityRequest = updater::HeartbeatRecord::PRIORITY_LOWER;
      } else {
        worker->RestorePriority();
        heartbeat.priorityRequest = updater::HeartbeatRecord::PRIORITY_NORMAL;
      }
      target = links.updaterWindow.load();
    }
    m_seams.peers.SendCopyData(target, 0, updater::UPDATER_LINK_HEARTBEAT, heartbeat.Encode());
  }

  bool silent = false;
  {
    const std::lock_guard<SpinLock> lock(links.updaterLock);
    // Zero means that no reply has come yet and does not count as silence. The unsigned difference
    // survives the tick counter's wrap: a last reply at 0xFFFFFF00 and a clock at 0x100 give
    // 0x200, which is 512 ms.
    const uint32_t lastReply = links.updaterLastReply.load();
    if (links.updaterWindow.load() != platform::NULL_WINDOW && lastReply != 0 &&
        static_cast<uint32_t>(m_seams.clock.TickCount() - lastReply) > UPDATER_SILENCE_LIMIT_MS) {
      // Clearing the window makes this a single report, since the next tick finds no updater to
      // judge. The flag carries the result out of the lock, so the box is not shown while it is
      // held.
      links.updaterWindow = platform::NULL_WINDOW;
      silent = true;
    }
  }
  if (!silent)
    return;
  // Pushed before the box, which shows the error's details, and cleared at the end so that a later
  // error does not show it too.
  ecs::Push(ERR_UPDATER_SILENT);
  m_seams.boxes.ShowSheetErrorDetailBox(MSG_VERSION_UPDATE_FAILED, MSG_LAUNCHER_CAPTION, nullptr,
                                        nullptr, window, platform::MB_OK);
  platform::PostMessage(window, platform::WM_CLOSE, 0, 0);
  platform::PostQuitMessage(0);
  m_seams.pending.ClearCodesAndUpdaterText();
}

// While a session is active the launcher is hidden and watches the client by pings; when none is,
// the window comes back. The early returns keep the two halves from running in the same tick.
void LauncherProcedure::OnClientTimer(platform::WindowHandle window) {
  WorkerControl* worker = GetWorkerControl();
  PeerLinkState& links = m_seams.links;
  if (worker != nullptr && worker->IsGameSessionActive(true)) {
    if (worker->GetClientPhase() == CLIENT_CONNECTED && m_link)
      m_link->DeliverPendingNotice();
    if (platform::IsWindowVisible(window))
      platform::ShowWindow(window, platform::SW_HIDE);
    if (links.gamePings.load() == 0) {
      {
        const std::lock_guard<SpinLock> lock(links.gameLock);
        // Counted before the send, since the answer may arrive while the send is still running. It
        // is counted even with no client window yet; a registration sets the count back to 0.
        ++links.gamePings;
      }
      const platform::WindowHandle client = links.gameWindow.load();
      if (client != platform::NULL_WINDOW)
        m_seams.peers.SendCopyData(client, 0, CLIENT_LINK_PING, {});
      // An answer that came back at once is life enough for this tick.
      if (links.gamePings.load() == 0)
        return;
    }
    const std::lock_guard<SpinLock> lock(links.gameLock);
    // A client that was started but has not registered gets a limit of its own; the other phases
    // are held to the silence limit. The time is the same wrapping difference as for the updater.
    const uint32_t limit = worker->GetClientPhase() == CLIENT_STARTED ? CLIENT_START_LIMIT_MS
                                                                      : CLIENT_SILENCE_LIMIT_MS;
    if (static_cast<uint32_t>(m_seams.clock.TickCount() - links.gameLastReply.load()) > limit) {
      // Gives the client up: no more pings go to its window, and once the session no longer counts
      // as active a later tick shows the launcher again.
      links.gameWindow = platform::NULL_WINDOW;
      worker->SetSessionPhase(CLIENT_AVAILABLE);
    }
    return;
  }
  // Runs only on the change from hidden to visible, so a notice is not brought up on each tick of
  // a window already on screen.
  if (!platform::IsWindowVisible(window)) {
    platform::ShowWindow(window, platform::SW_SHOW);
    platform::SetForegroundWindow(window);
    if (m_link)
      m_link->ShowPendingNotice(window);
  }
}

// Many of these messages carry an address in wParam that belongs to the waiting sender, so it is
// used before returning and not kept. Most page updates are dropped while closing, but boxes are
// still shown, because their sender needs a result.
platform::LResult LauncherProcedure::OnPrivateMessage(platform::WindowHandle window,
                                                      uint32_t message, platform::WParam wParam,
                                                      platform::LParam lParam) {
  // Only the launcher's own threads, waiting in their sends: another program may send the numbers
  // too, with any wParam.
  if (!TakeOwnMessage(message, wParam, lParam))
    return 0;
  LauncherWindow& page = m_seams.window;
  WorkerControl* worker = GetWorkerControl();
  const bool closing = IsClosing();
  const platform::WindowHandle client = m_seams.links.gameWindow.load();
  switch (message) {
    case WM_LAUNCHER_WAIT_PLAY:
      if (closing)
        break;
      m_seams.context.SetBootValue(foundation::BOOT_KEY_STARTUP_CHARA_CREATION, 2);
      // One look at the phase: waiting for a client to settle would freeze the window for 2 s.
      page.SendWaitPlay(worker == nullptr || !worker->IsGameSessionActive(true));
      if (m_link)
        m_link->SendGameNotice(m_seams.links.gameWindow.load(), CLIENT_LINK_MAY_PLAY, nullptr, u"");
      break;
    case WM_LAUNCHER_SHOW_START_PAGE:
    case WM_LAUNCHER_RETURN_TO_START:
      // Returning to the start page is carried out even while closing; the plain request to show
      // it is not.
      if (!closing || message == WM_LAUNCHER_RETURN_TO_START)
        page.NavigateToPage(PAGE_START, RESUME_START);
      break;
    case WM_LAUNCHER_START_DOWNLOAD:
      if (!closing)
        page.SendStartDownload(Text(wParam));
      break;
    case WM_LAUNCHER_DOWNLOAD_PROGRESS:
      if (!closing)
        page.SendDownloadProgress(Text(wParam));
      break;
    case WM_LAUNCHER_START_INSTALL_INFO:
      if (!closing)
        page.SendStartInstall(Text(wParam));
      break;
    case WM_LAUNCHER_INSTALL_PROGRESS:
      if (!closing)
        page.SendInstallProgress(Text(wParam));
      break;
    case WM_LAUNCHER_INSTALL_SAMPLE:
      // Samples still on their way after a stop are dropped, so progress does not move on once the
      // worker has been told to stop.
      if (!closing && worker != nullptr && !worker->IsStopSet() && wParam != 0)
        worker->HandleInstallSample(*reinterpret_cast<const InstallSample*>(wParam));
      break;
    case WM_LAUNCHER_START_FILE_CHECK:
      if (!closing)
        page.SendStartFileCheck(Text(wParam));
      break;
    case WM_LAUNCHER_FILE_CHECK_PROGRESS:
      if (!closing)
        page.SendFileCheckProgress(Text(wParam));
      break;
    case WM_LAUNCHER_FILE_CHECK_FINISHED:
      if (!closing)
        page.SendFileCheckFinished(Text(wParam));
      break;
    case WM_LAUNCHER_MESSAGE_BOX: {
      auto* box = reinterpret_cast<PageMessageBox*>(wParam);
      if (box == nullptr)
        break;
      // The answer goes back both in the struct and as the result of the send.
      box->result = platform::MessageBox(box->owner, platform::Utf16View(box->text),
                                         platform::Utf16View(u""), box->style);
      return box->result;
    }
    case WM_LAUNCHER_SET_UPDATER_WINDOW:
      if (!closing && worker != nullptr)
        worker->SetUpdaterWindow(static_cast<platform::WindowHandle>(wParam));
      break;
    case WM_LAUNCHER_GAME_NOTICE_A:
    case WM_LAUNCHER_GAME_NOTICE_A_PROGRESS:
      // The start and the progress message carry the same struct and differ only in the type sent
      // on. There is no closing check; for a null client window the link sends nothing.
      if (m_link && wParam != 0) {
        m_link->SendNoticeA(client,
                            message == WM_LAUNCHER_GAME_NOTICE_A ? CLIENT_LINK_DOWNLOAD_START
                                                                 : CLIENT_LINK_DOWNLOAD_PROGRESS,
                            *reinterpret_cast<const GameNoticeA*>(wParam));
      }
      break;
    case WM_LAUNCHER_GAME_NOTICE_B:
    case WM_LAUNCHER_GAME_NOTICE_B_PROGRESS:
      if (m_link && wParam != 0) {
        m_link->SendNoticeB(client,
                            message == WM_LAUNCHER_GAME_NOTICE_B ? CLIENT_LINK_INSTALL_START
                                                                 : CLIENT_LINK_INSTALL_PROGRESS,
                            *reinterpret_cast<const GameNoticeB*>(wParam));
      }
      break;
    case WM_LAUNCHER_UPDATER_FAILED:
      if (closing)
        break;
      // The page goes back to the start before the box opens, as the box holds this handler until
      // it is answered.
      page.NavigateToPage(PAGE_START, RESUME_START);
      ecs::Push(MSG_PATCH_UPDATE_FAILED);
      m_seams.boxes.ShowSheetErrorDetailBox(MSG_PATCH_UPDATE_FAILED, MSG_LAUNCHER_CAPTION, nullptr,
                                            nullptr, window, platform::MB_OK);
      break;
    case WM_LAUNCHER_UPDATER_ERROR:
      if (closing)
        break;
      // The worker is stopped before the box, so it does not wait for the user's answer. The
      // updater's own codes are already on the stack by then, and the launcher's code is pushed
      // after them.
      if (worker != nullptr)
        worker->SignalStop();
      ecs::Push(MSG_PATCH_UPDATE_FAILED);
      m_seams.boxes.ShowSheetErrorBox(MSG_PATCH_UPDATE_FAILED, MSG_LAUNCHER_CAPTION, nullptr,
                                      nullptr, window, platform::MB_OK);
      // Done after the box has used the codes and the text; left in place, they would turn up in
      // the next error's box.
      m_seams.pending.ClearCodesAndUpdaterText();
      break;
    case WM_LAUNCHER_MESSAGE_BOX_REQUEST:
    case WM_LAUNCHER_ERROR_BOX_REQUEST: {
      auto* request = reinterpret_cast<suite::MessageBoxRequest*>(wParam);
      if (request == nullptr)
        break;
      // The request brings the codes from the sender's side, and they must be in place before the
      // box is built. The detail text is set for the error box alone.
      m_seams.pending.AppendCodes(request->m_errorCodes);
      int result = 0;
      if (message == WM_LAUNCHER_MESSAGE_BOX_REQUEST) {
        result = m_seams.boxes.ShowSheetMessageBox(
            request->m_textId, request->m_captionId, request->TextArguments(),
            request->CaptionArguments(), request->m_owner, request->m_style);
      } else {
        m_seams.pending.SetDetail(request->m_detailText.CStr());
        result = m_seams.boxes.ShowSheetErrorDetailBox(
            request->m_textId, request->m_captionId, request->TextArguments(),
            request->CaptionArguments(), request->m_owner, request->m_style);
      }
      // The result is written into the request for the waiting sender and also returned; the
      // pending codes are then cleared for the next request.
      request->m_result = result;
      m_seams.pending.ClearCodesAndUpdaterText();
      return result;
    }
    case WM_LAUNCHER_EXIT:
      // Works while closing too, and asks only the worker to end; the window itself stays.
      if (worker != nullptr)
        worker->RequestExit();
      return platform::DefWindowProc(window, message, wParam, lParam);
    default:
      return platform::DefWindowProc(window, message, wParam, lParam);
  }
  return 0;
}

}  // namespace orvyn::launcher
