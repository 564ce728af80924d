/*
 * Runs the launcher's long work on one thread, as a loop that reads an atomic state, performs its
 * step and stores the next state. Other threads influence it only through atomics, the event and a
 * few locks: SetState succeeds only from idle, stop requests raise a flag that a run looks at, and
 * WORKER_EXIT outlasts whatever a step returns. Starts of programs and the exit request share one
 * lock, so a start either completes before the exit or does not happen. The worker itself is a
 * single process-wide object, created and destroyed by the functions at the end.
 */
#include "launcher/worker/launcher_worker.h"

#include <memory>

#include "foundation/errors/error_code_stack.h"
#include "launcher/core/launcher_messages.h"
#include "platform/dialogs/box_styles.h"
#include "platform/threads/native_thread.h"
#include "platform/threads/scheduling.h"
#include "suite/messaging/message_box_request.h"
#include "suite/publisher/publisher_addresses.h"
#include "updater/link/caller_link_records.h"

namespace orvyn::launcher {
namespace {

constexpr const char* WORKER_OBJECT_NAME = "ORVYNThread_Brix";
constexpr const char* WORKER_THREAD_NAME = "ORVYNThread";
constexpr uint32_t STEP_PAUSE_MS = 1;
constexpr int UPDATER_SEARCHES = 4;
constexpr uint32_t UPDATER_SEARCH_PAUSE_MS = 500;
constexpr int SESSION_PHASE_READS = 4;
constexpr uint32_t SESSION_PHASE_PAUSE_MS = 500;
constexpr uint32_t AFTER_QUIT_NOTICE_MS = 10;
constexpr size_t SESSION_ID_CHARS = 255;
constexpr int32_t STOP_QUESTION_TEXT = 108;
constexpr int32_t LAUNCHER_CAPTION = 413;

std::unique_ptr<LauncherWorker> g_worker;

}  // namespace

void PlatformPriorityControl::SetProcessPriorityClass(uint32_t priorityClass) {
  platform::SetProcessPriorityClass(priorityClass);
}

void PlatformPriorityControl::SetWorkerThreadPriority(foundation::Thread& worker, int priority) {
  worker.SetPriority(priority);
}

LauncherWorker::LauncherWorker(const LauncherWorkerSeams& seams)
    : foundation::WorkerThread(true, WORKER_OBJECT_NAME, STEP_PAUSE_MS), m_seams(seams) {}

// The thread is joined here and not left to a base class, because Run uses this class's members,
// which are already destroyed when a base destructor runs.
LauncherWorker::~LauncherWorker() {
  // The exit cannot be undone, so the thread's loop ends and the wait below is bounded by the
  // step that runs now.
  RequestExit();
  Join();
}

bool LauncherWorker::Start() {
  return Thread::Start(false, platform::kThreadPriorityNormal, 0, WORKER_THREAD_NAME) !=
         Thread::kInvalidThreadId;
}

void LauncherWorker::Run() {
  while (RunOneStep())
    SleepMs(STEP_PAUSE_MS);
}

// Each pass reads the state once and acts on that copy. Steps store their successor through
// SetStateFromStep, so an exit requested in the meantime wins.
bool LauncherWorker::RunOneStep() {
  const LauncherWorkerState state = m_state.load();
  switch (state) {
    case WORKER_SHOW_START_PAGE:
      m_activity = ACTIVITY_NONE;
      // Idle is stored before the page is told, because SetState refuses anything that arrives
      // while another state is set; a command sent in answer to the start page would be lost.
      SetStateFromStep(WORKER_IDLE);
      if (!IsClosing())
        SendToLauncherWindow(WM_LAUNCHER_SHOW_START_PAGE, 0, 0);
      return true;
    case WORKER_CHECK_AND_PATCH: {
      m_activity = ACTIVITY_PATCHING;
      // Cleared before the run, so a press left over from an earlier run cannot start the game
      // after this one.
      m_playAwaited = false;
      m_playPressed = false;
      const LauncherWorkerState next = RunVersionCheckAndPatch();
      m_activity = ACTIVITY_NONE;
      SetStateFromStep(next);
      // Picks up a press whose own SetState failed because the run had not yet ended. If that
      // press arrives after idle was stored and gets through by itself, the SetState here finds
      // the state no longer idle and does nothing.
      if (next == WORKER_IDLE && m_playPressed.exchange(false))
        SetState(WORKER_START_GAME);
      return true;
    }
    case WORKER_IDLE:
      m_activity = ACTIVITY_NONE;
      // No state is stored after the wait: SetState has put the new one in place before
      // signalling, and writing idle here would overwrite it.
      WaitForEvent();
      ServePageRequests();
      return true;
    case WORKER_START_GAME:
      m_activity = ACTIVITY_NONE;
      SetStateFromStep(StartGame());
      return true;
    case WORKER_EXIT:
      m_activity = ACTIVITY_NONE;
      // Posted, not sent: the UI thread may be waiting in the destructor for this thread to end,
      // and a send would then wait for the UI thread in turn.
      m_seams.messenger.Post(m_launcherWindow, platform::WM_CLOSE, 0, 0);
      return false;
    case WORKER_EXIT_REQUESTED:
      m_activity = ACTIVITY_NONE;
      SetStateFromStep(WORKER_EXIT);
      return true;
    case WORKER_RESTART:
      m_activity = ACTIVITY_NONE;
      SetStateFromStep(WORKER_SHOW_START_PAGE);
      return true;
    case WORKER_FILE_CHECK:
      SetStateFromStep(RunFileCheck());
      return true;
    case WORKER_RESTART_BOOT:
      m_activity = ACTIVITY_NONE;
      SetStateFromStep(RestartBoot());
      return true;
    default:
      m_activity = ACTIVITY_NONE;
      SetStateFromStep(WORKER_IDLE);
      return true;
  }
}

// A failed exchange reloads current, so the test for WORKER_EXIT is repeated before each new
// attempt.
void LauncherWorker::SetStateFromStep(LauncherWorkerState next) {
  LauncherWorkerState current = m_state.load();
  // An exit requested while the step ran stays.
  while (current != WORKER_EXIT && !m_state.compare_exchange_weak(current, next)) {
  }
}

bool LauncherWorker::SetState(LauncherWorkerState state) {
  LauncherWorkerState expected = WORKER_IDLE;
  // The strong form is needed for a single try; the weak one may fail without cause and would
  // refuse a valid request.
  if (!m_state.compare_exchange_strong(expected, state))
    return false;
  Signal();
  return true;
}

bool LauncherWorker::RequestPlay() {
  // Set before the state is tried: the run's end looks at it after it has made the worker idle,
  // so a press is taken by one side or the other, never by none.
  if (m_playAwaited.load())
    m_playPressed = true;
  return SetState(WORKER_START_GAME);
}

// Overwrites any state, unlike SetState. The lock is the one StartUnlessEnding holds from its
// check to the end of the start, so this call waits for a start under way and later ones see the
// exit.
void LauncherWorker::RequestExit() {
  {
    const std::unique_lock<std::mutex> starts = LockProgramStarts();
    m_state = WORKER_EXIT;
  }
  Signal();
}

bool LauncherWorker::IsEnding() const {
  return IsClosing() || m_state.load() == WORKER_EXIT;
}

// The launcher's end is tested before the stop, so a closing launcher does not go on to
// WORKER_RESTART, which would lead to the start page.
std::optional<LauncherWorkerState> LauncherWorker::RunInterrupted() const {
  if (IsEnding())
    return WORKER_IDLE;
  if (m_stop.load())
    return WORKER_RESTART;
  return std::nullopt;
}

// The start runs with the lock held. It must not call RequestExit, which takes the same lock, and
// a slow start delays the closing by as long as it takes.
std::optional<int> LauncherWorker::StartUnlessEnding(const std::function<int()>& start) {
  const std::unique_lock<std::mutex> starts = LockProgramStarts();
  if (IsEnding())
    return std::nullopt;
  return start();
}

// The flag is set under the lock so that the change cannot fall between a waiter's test and its
// sleep, where the notification would be missed.
void LauncherWorker::Signal() {
  {
    const std::lock_guard<std::mutex> lock(m_eventLock);
    m_eventSignalled = true;
  }
  m_eventChanged.notify_all();
}

void LauncherWorker::SignalStop() {
  m_stop = true;
  Signal();
}

void LauncherWorker::WaitForEvent() {
  std::unique_lock<std::mutex> lock(m_eventLock);
  m_eventChanged.wait(lock, [this] { return m_eventSignalled || m_characterCreationAsked.load(); });
  // Several signals before a wait count as one. Nothing is lost by that, since the signal carries
  // no data and the woken worker reads the state and flags again.
  m_eventSignalled = false;
}

void LauncherWorker::ServePageRequests() {
  // The exchange takes the request exactly once, even when the wake had another cause.
  if (m_characterCreationAsked.exchange(false))
    RunCharacterCreationStart();
}

// Does nothing while the character-creation client is starting or running, or when a stop is
// already set. A declined question leaves everything as it was.
void LauncherWorker::StopDownload(bool ask) {
  const ClientPhase phase = m_clientPhase.load();
  if ((phase != CLIENT_NONE && phase != CLIENT_AVAILABLE) || m_stop.load())
    return;
  if (ask) {
    // While this is set, WaitWhileAsking holds the worker back, so it does not move on under an
    // open question.
    m_asking = true;
    const int answer =
        m_seams.boxes.ShowSheetMessageBox(STOP_QUESTION_TEXT, LAUNCHER_CAPTION, nullptr, nullptr,
                                          m_launcherWindow, platform::MB_YESNO);
    m_asking = false;
    if (answer != platform::IDYES)
      return;
  }
  // Also withdraws the offer of character creation, which StartCharacterCreation accepts only in
  // CLIENT_AVAILABLE.
  m_clientPhase = CLIENT_NONE;
  m_seams.patchClient.RequestCancel();
  // The flag before the event: the woken worker must see the stop.
  m_stop = true;
  Signal();
}

// Follows the same rules as StopDownload, but the work to be stopped runs in the updater, so a
// cancel message goes to its window and the patch client is left alone.
void LauncherWorker::StopInstall(bool ask) {
  const ClientPhase phase = m_clientPhase.load();
  if ((phase != CLIENT_NONE && phase != CLIENT_AVAILABLE) || m_stop.load())
    return;
  if (ask) {
    m_asking = true;
    const int answer =
        m_seams.boxes.ShowSheetMessageBox(STOP_QUESTION_TEXT, LAUNCHER_CAPTION, nullptr, nullptr,
                                          m_launcherWindow, platform::MB_YESNO);
    m_asking = false;
    if (answer != platform::IDYES)
      return;
  }
  m_clientPhase = CLIENT_NONE;
  // Raised before the updater is told: its report can wake the worker, which must then already see
  // the stop.
  m_stop = true;
  const platform::WindowHandle updater = m_updaterWindow.load();
  if (updater != platform::NULL_WINDOW && !IsClosing()) {
    m_seams.peers.SendCopyData(updater, m_launcherWindow, updater::UPDATER_LINK_CANCEL, {});
  }
  Signal();
}

bool LauncherWorker::StartCharacterCreation() {
  // The flag is touched only when the phase fits. A second press before the worker has taken the
  // first finds it set and gets false.
  if (m_clientPhase.load() != CLIENT_AVAILABLE || m_characterCreationAsked.exchange(true))
    return false;
  {
    // Under the lock, so a worker about to wait sees the request.
    const std::lock_guard<std::mutex> lock(m_eventLock);
  }
  m_eventChanged.notify_all();
  return true;
}

void LauncherWorker::RunCharacterCreationStart() {
  ClientPhase expected = CLIENT_AVAILABLE;
  // The phase may have changed since the request, for instance by a stop that set CLIENT_NONE. The
  // exchange starts the client only if it is still available, and claims it in the same step.
  if (!m_clientPhase.compare_exchange_strong(expected, CLIENT_STARTING))
    return;
  // After a failure the client is offered again; after a success the start itself has moved the
  // phase to CLIENT_STARTED.
  if (!StartGameWithCallerWindow())
    m_clientPhase = CLIENT_AVAILABLE;
}

// The pause follows the last read as well, so a negative answer with waiting takes 4 x 500 = 2000
// ms.
bool LauncherWorker::IsGameSessionActive(bool noWait) {
  const int reads = noWait ? 1 : SESSION_PHASE_READS;
  for (int i = 0; i < reads; ++i) {
    const ClientPhase phase = m_clientPhase.load();
    if (phase != CLIENT_NONE && phase != CLIENT_AVAILABLE)
      return true;
    if (!noWait)
      SleepMs(SESSION_PHASE_PAUSE_MS);
  }
  return false;
}

void LauncherWorker::LowerPriority() {
  // The marker is -1 while lowered and 0 otherwise, so repeated calls do not set the priorities
  // again. It begins at 0, which makes an early RestorePriority do nothing.
  if (m_priorityMarker.load() == -1)
    return;
  m_priorityMarker = -1;
  m_seams.priority.SetProcessPriorityClass(platform::BELOW_NORMAL_PRIORITY_CLASS);
  m_seams.priority.SetWorkerThreadPriority(*this, platform::kThreadPriorityLowest);
}

void LauncherWorker::RestorePriority() {
  if (m_priorityMarker.load() == 0)
    return;
  m_priorityMarker = 0;
  m_seams.priority.SetProcessPriorityClass(platform::NORMAL_PRIORITY_CLASS);
  m_seams.priority.SetWorkerThreadPriority(*this, platform::kThreadPriorityNormal);
}

// Tested again after each failed exchange, so concurrent callers do not lose each other's
// decrements. The counter may end below zero: 500 less 1000 drops this sample, leaves -500 and
// lets the next one through.
bool LauncherWorker::ThrottleProgress(int32_t amount) {
  int32_t counter = m_throttle.load();
  do {
    if (counter <= 0)
      return false;
  } while (!m_throttle.compare_exchange_weak(counter, counter - amount));
  return true;
}

bool LauncherWorker::FindUpdaterWindow(bool noWait) {
  m_updaterFound = false;
  const int searches = noWait ? 1 : UPDATER_SEARCHES;
  for (int i = 0; i < searches; ++i) {
    const platform::WindowHandle window = m_seams.peers.FindWindow(updater::UPDATER_WINDOW_CLASS);
    // A miss is stored too, so a handle from an earlier search does not outlive a failed one.
    m_updaterWindow = window;
    if (window != platform::NULL_WINDOW) {
      m_updaterFound = true;
      return true;
    }
    if (!noWait)
      SleepMs(UPDATER_SEARCH_PAUSE_MS);
  }
  return false;
}

void LauncherWorker::NotifyUpdaterQuit() {
  {
    const std::lock_guard<SpinLock> lock(m_seams.links.updaterLock);
    m_seams.links.updaterWindow = platform::NULL_WINDOW;
    m_updaterFound = false;
  }
  // Sent after the spin lock is released, since other threads would otherwise spin for as long as
  // the updater takes to handle the message.
  const platform::WindowHandle updater = m_updaterWindow.load();
  if (!IsClosing() && updater != platform::NULL_WINDOW) {
    m_seams.peers.SendCopyData(updater, m_launcherWindow, updater::UPDATER_LINK_STOP, {});
  }
  SleepMs(AFTER_QUIT_NOTICE_MS);
}

void LauncherWorker::SetSessionId(const std::u16string& sessionId) {
  const std::lock_guard<std::mutex> lock(m_textLock);
  // Shorter ids are kept whole; the limit counts UTF-16 units. The lock is needed because a
  // string, unlike the atomic login values, cannot be replaced in one step.
  m_sessionId = sessionId.substr(0, SESSION_ID_CHARS);
}

std::u16string LauncherWorker::GetSessionId() const {
  const std::lock_guard<std::mutex> lock(m_textLock);
  return m_sessionId;
}

std::string LauncherWorker::GetCurrentPatchVersion() const {
  const std::lock_guard<std::mutex> lock(m_textLock);
  return m_currentPatchVersion;
}

platform::LResult LauncherWorker::SendToLauncherWindow(uint32_t message, platform::WParam wParam,
                                                       platform::LParam lParam) {
  // Once the end has begun the UI thread may be waiting for this one, so nothing is sent. The 0
  // returned cannot be told from a window's own answer of 0.
  if (IsEnding())
    return 0;
  const platform::LResult result =
      m_seams.messenger.Send(m_launcherWindow, message, wParam, lParam);
  // The box listed the codes; they must not pile up into the next one.
  if (message == WM_LAUNCHER_ERROR_BOX_REQUEST)
    foundation::ErrorCodeStack::Clear();
  return result;
}

void LauncherWorker::RequestErrorBox(int32_t textId, int32_t captionId,
                                     const sheets::MessageArgumentList* arguments) {
  // The request lives on this stack frame, which is enough because the send returns only after the
  // window has handled it.
  suite::MessageBoxRequest request(textId, captionId, arguments, nullptr, m_launcherWindow,
                                   platform::MB_OK);
  SendToLauncherWindow(WM_LAUNCHER_ERROR_BOX_REQUEST, reinterpret_cast<platform::WParam>(&request),
                       0);
}

void LauncherWorker::RequestMessageBox(int32_t textId, int32_t captionId, uint32_t style) {
  suite::MessageBoxRequest request(textId, captionId, nullptr, nullptr, m_launcherWindow, style);
  SendToLauncherWindow(WM_LAUNCHER_MESSAGE_BOX_REQUEST,
                       reinterpret_cast<platform::WParam>(&request), 0);
}

// Gives up when the launcher is ending, so an unanswered question cannot hold up the thread's end.
void LauncherWorker::WaitWhileAsking() {
  while (m_asking.load() && !IsEnding())
    SleepMs(100);
}

void LauncherWorker::WaitWhileBrowserBusy(uint32_t pollMs) {
  while (m_seams.page.IsBrowserBusy() && !IsEnding())
    SleepMs(pollMs);
}

// Applies the settings to the patch client at each call but builds the worker only once; a later
// call returns the existing worker, which keeps its first seams. These are references, so the
// objects behind them must outlive the worker.
LauncherWorker* CreateLauncherWorker(const LauncherWorkerSeams& seams) {
  foundation::BootDebugConfig& debug = seams.context.BootDebugConfig();
  seams.patchClient.SetGameSchemeHttp(static_cast<int32_t>(
      debug.GetEntry(foundation::BOOT_DEBUG_KEY_GAME_SCHEME_USE_HTTP).GetUint()));
  seams.patchClient.SetGameVersionCheckPort(static_cast<int32_t>(
      debug.GetEntry(foundation::BOOT_DEBUG_KEY_GAME_VERCHECK_PORT_VALUE).GetUint()));
  const uint32_t tokenPort = debug.GetEntry(foundation::BOOT_DEBUG_KEY_TOKEN_PORT_VALUE).GetUint();
  // One local publisher plays the token service too, on its own port.
  const uint16_t publisherPort = suite::PublisherAddresses::FromEnvironment().TokenPortOverride();
  // A port in the debug settings wins, and 0 there means unset: with 0 and an override of 8080 the
  // client gets 8080.
  seams.patchClient.SetTokenPort(static_cast<int32_t>(tokenPort != 0 ? tokenPort : publisherPort));
  seams.patchClient.SetClientMode(
      static_cast<int32_t>(debug.GetEntry(foundation::BOOT_DEBUG_KEY_FAKE_USER_AGENT).GetUint()));
  if (!g_worker) {
    g_worker = std::make_unique<LauncherWorker>(seams);
    SetWorkerControl(g_worker.get());
  }
  return g_worker.get();
}

LauncherWorker* GetLauncherWorker() {
  return g_worker.get();
}

// The control pointer is withdrawn first, so nobody fetches a worker that is being deleted. The
// reset then runs the destructor, which blocks until the current step has finished.
void DestroyLauncherWorker() {
  SetWorkerControl(nullptr);
  g_worker.reset();
}

}  // namespace orvyn::launcher
