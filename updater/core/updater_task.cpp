/*
 * Installs patches on a worker thread driven by a state machine: Run repeats Step, and each
 * state's handler returns the state to enter next. Boot mode prepares the patch client, installs
 * the listed patches and starts the next program; game mode goes back to waiting for a command
 * after each install. The window thread steers the task through atomic flags and one event, so a
 * flag has to be stored before the event is signalled. Failures collect as error codes, which end
 * up in a box shown by the host or in a record sent to the caller.
 */
#include "updater/core/updater_task.h"

#include <cstdio>

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/contained_path.h"
#include "foundation/files/file_util.h"
#include "foundation/files/win32_file.h"
#include "patch/client/version_files.h"
#include "patch/engine_client/patch_client_install.h"
#include "platform/core/wide_text.h"
#include "platform/threads/native_thread.h"
#include "suite/timeline/timeline.h"
#include "updater/core/last_patch.h"
#include "updater/core/pending_errors.h"
#include "updater/core/updater_codes.h"

namespace orvyn::updater {
namespace {

namespace ecs = foundation::ErrorCodeStack;
using foundation::FileUtil;

// Slept twice per poll, so a boot poll round takes at least 66 ms.
constexpr uint32_t BOOT_POLL_PAUSE_MS = 33;
// Also waited twice per poll, but PauseWhileInstalling cuts each wait short once the installer is
// idle.
constexpr uint32_t GAME_POLL_PAUSE_MS = 500;
constexpr uint32_t AFTER_PATCH_PAUSE_MS = 500;
constexpr uint32_t AFTER_READY_PAUSE_MS = 10;
constexpr uint32_t DELETE_INTERVAL_MS = 100;
// Counts the characters of the whole joined path; exactly 260 still passes.
constexpr size_t MAX_LIST_PATH = 260;
// Counts UTF-16 units of the finished line, with its quotes, escapes and options.
constexpr size_t MAX_COMMAND_LINE = 1024;

// Owned by CreateUpdaterTask and DestroyUpdaterTask; null while there is no task.
UpdaterTask* g_task = nullptr;

// The result is dropped on purpose: a file that cannot be deleted does not turn a finished install
// into a failure.
void DeleteQuietly(const Utf8String& path) {
  foundation::ScopedErrorSuppression quiet;
  FileUtil::Delete(path, false, 0, DELETE_INTERVAL_MS);
}

// Quotes one argument the way the usual Windows argument parser reads it back. Backslashes are
// held back and counted until the next character shows whether they need doubling: in a\b the one
// stays single, while in a\"b one backslash before the quote becomes three. An empty text still
// yields a pair of quotes, so the argument does not vanish.
void AppendQuoted(std::u16string& out, const std::u16string& text) {
  out += u'"';
  size_t backslashes = 0;
  for (char16_t c : text) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes in front of a quote are doubled, and the quote itself escaped.
    out.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
    backslashes = 0;
    out += c;
  }
  // Text ending in a backslash, such as X:\data\, is written as "X:\data\\"; a single one would
  // escape the closing quote and swallow what follows.
  out.append(backslashes * 2, u'\\');  // before the closing quote
  out += u'"';
}

// The next program comes as UTF-8, as its caller writes it. Bytes that are no UTF-8 name no
// program: a replaced character would name another one.
bool NextProgramFromUtf8(const std::string& text, std::u16string& program) {
  std::u16string wide = platform::Utf8ToUtf16(text);
  // Only text that survives the way to UTF-16 and back unchanged is accepted. On false, program
  // keeps its old value.
  if (platform::Utf16ToUtf8(wide) != text)
    return false;
  program.swap(wide);
  return true;
}

}  // namespace

// ---- the patch client as the backend ------------------------------------------------------------

bool PatchClientInstallBackend::Init(const patch::PatchClientSettings& settings) {
  patch::PatchClient::AttachEngine();
  return patch::PatchClient::Init(9, settings, 0, nullptr);
}
int32_t PatchClientInstallBackend::StartBootInstall(const Utf8String& patchPath) {
  return patch::PatchClient::StartBootInstall(patchPath);
}
int32_t PatchClientInstallBackend::PollBootInstall() {
  return patch::PatchClient::PollBootInstall();
}
int32_t PatchClientInstallBackend::StartGameInstall(const Utf8String& patchPath) {
  return patch::PatchClient::StartGameInstall(patchPath);
}
int32_t PatchClientInstallBackend::PollGameInstall() {
  return patch::PatchClient::PollGameInstall();
}
bool PatchClientInstallBackend::IsInstalling() {
  // AttachEngine serves here to reach the engine object. Either installer being busy counts, so
  // the caller need not know which mode is running.
  patch::PatchEngineExtension& engine = patch::PatchClient::AttachEngine();
  return engine.bootInstaller.IsBusy() || engine.gameInstaller.IsBusy();
}
void PatchClientInstallBackend::GetInstallProgress(uint64_t* done, uint64_t* total) {
  patch::PatchClient::GetInstallProgress(done, total);
}
void PatchClientInstallBackend::RequestInstallCancel() {
  patch::PatchClient::RequestInstallCancel();
}
void PatchClientInstallBackend::ClearInstallCancel() {
  patch::PatchClient::ClearInstallCancel();
}

// ---- the task -------------------------------------------------------------------------------

UpdaterTask::UpdaterTask(UpdaterTaskConfig config, InstallBackend& backend, UpdaterTaskHost& host,
                         const platform::Clock& clock, platform::Sleeper& sleeper)
    : m_config(std::move(config)),
      m_backend(backend),
      m_host(host),
      m_clock(clock),
      m_sleeper(sleeper),
      m_startTime(clock.TickCount()) {}

// MarkFinished has to come first: it wakes a thread that sleeps in WaitForCommand, which Wait
// would otherwise wait for without end.
UpdaterTask::~UpdaterTask() {
  MarkFinished();
  // The members must outlive the thread, which the base classes would wait for only after they
  // are gone.
  Wait();
}

UpdaterTask* UpdaterTask::Instance() {
  return g_task;
}

// An earlier task is destroyed first, which blocks until its thread has ended, so two tasks never
// run side by side through this function.
UpdaterTask& CreateUpdaterTask(UpdaterTaskConfig config, InstallBackend& backend,
                               UpdaterTaskHost& host, const platform::Clock& clock,
                               platform::Sleeper& sleeper) {
  DestroyUpdaterTask();
  g_task = new UpdaterTask(std::move(config), backend, host, clock, sleeper);
  return *g_task;
}

void DestroyUpdaterTask() {
  delete g_task;
  g_task = nullptr;
}

bool UpdaterTask::Start() {
  return Thread::Start(false, platform::kThreadPriorityNormal, 0, THREAD_NAME) != kInvalidThreadId;
}

// The host is asked to close the window after success, stop and failure alike, since Step returns
// false only in the two end states.
void UpdaterTask::Run() {
  ecs::ThreadStartup();
  while (Step()) {
  }
  const int32_t state = m_state.load();
  if (state == TASK_FINISHED || state == TASK_FAILED)
    m_host.PostClose();
}

bool UpdaterTask::Step() {
  int32_t current = m_state.load();
  // A state or show mode that no case below handles ends in failure.
  int32_t next = TASK_FAILED;
  bool pause = true;
  switch (current) {
    case TASK_FINISHED:
      return false;
    case TASK_FAILED:
      // In game mode ReportError has already moved its codes to the pending state, and this step
      // passes them on. After a stop nobody is told any more.
      if (m_config.showMode == SHOW_MODE_GAME && !m_stopRequested.load())
        ReportFailure(TASK_FAILED);
      return false;
    case TASK_START:
      next = Prepare();
      break;
    case TASK_INSTALL_BOOT:
      next = InstallBootPatches();
      break;
    case TASK_INSTALL_GAME:
      next = InstallGamePatches();
      break;
    case TASK_WAIT_COMMAND: {
      bool waited = false;
      next = WaitForCommand(&waited);
      // A command given before the task came to wait has had its pause: the one after the step
      // before. One pause lies between a command and its install, however early it came.
      pause = waited;
      break;
    }
    case TASK_START_NEXT_PROGRAM:
      // Staying in the same state makes this a poll: the step repeats after each pause until the
      // start delay is over and the hold is released. A stop ends it at once, while a cancel is
      // looked at only then and finishes without starting the program.
      next = current;
      if (m_stopRequested.load()) {
        next = TASK_FINISHED;
      } else if (HasStartDelayPassed() && !m_hold.load()) {
        next = m_cancelRequested.load() ? TASK_FINISHED : StartNextProgram();
      }
      break;
    case TASK_CANCELLED:
      // A cancel ends the boot updater for good, while the game updater tells its caller and stays
      // ready for another command.
      if (m_config.showMode == SHOW_MODE_BOOT) {
        next = TASK_FINISHED;
      } else if (m_config.showMode == SHOW_MODE_GAME) {
        if (m_config.hasCaller)
          Send(UPDATER_LINK_CANCELLED);
        next = TASK_WAIT_COMMAND;
      }
      break;
    case TASK_GAME_INSTALL_FAILED:
      // One failed game install does not end the task; the caller may send a new command.
      ReportFailure(TASK_GAME_INSTALL_FAILED);
      next = TASK_WAIT_COMMAND;
      break;
    default:
      break;
  }
  // A state the window thread wrote meanwhile (a stop, the end of the window) wins over the step's.
  m_state.compare_exchange_strong(current, next);
  if (pause)
    m_sleeper.SleepMs(STEP_PAUSE_MS);
  return true;
}

// Blocks without a time limit until a stop or an install command is there. waited stays false only
// when the answer was already present on entry. The flags are tested with m_eventLock held, and
// Signal needs that lock too, so a signal between the test and the wait is not lost.
int32_t UpdaterTask::WaitForCommand(bool* waited) {
  std::unique_lock<std::mutex> lock(m_eventLock);
  *waited = false;
  for (;;) {
    // Tested before the command, so a stop wins when both are pending.
    if (m_stopRequested.load())
      return TASK_FINISHED;
    // The exchange consumes the command; several commands given before this point lead to one
    // install.
    if (m_installRequested.exchange(false))
      return TASK_INSTALL_GAME;
    *waited = true;
    m_eventChanged.wait(lock, [this] { return m_eventSignalled; });
    // The signal may be left over from a command that was taken without waiting. The loop then
    // finds no flag set and waits again.
    m_eventSignalled = false;
  }
}

// Callers store their flag first and signal afterwards; the other way round the task could wake,
// see nothing and sleep on.
void UpdaterTask::Signal() {
  {
    std::lock_guard<std::mutex> lock(m_eventLock);
    m_eventSignalled = true;
  }
  m_eventChanged.notify_all();
}

// TASK_FAILED is not among these states; Stop's loop then ends through IsFinished instead.
bool UpdaterTask::IsQuiet() const {
  const int32_t state = m_state.load();
  return state == TASK_WAIT_COMMAND || state == TASK_FINISHED;
}

void UpdaterTask::RequestCancel() {
  // A repeat is ignored until Prepare, StartGameInstall or a cancelled install resets the flag.
  if (m_cancelRequested.load())
    return;
  m_backend.RequestInstallCancel();
  m_cancelRequested.store(true);
}

// Runs on the window thread and waits for the task while still serving messages. A running install
// answers the cancel with result 5 and passes through TASK_CANCELLED, which leads to a quiet state
// in both modes; a task waiting for a command is woken by the signal.
void UpdaterTask::Stop() {
  m_backend.RequestInstallCancel();
  m_stopRequested.store(true);
  Signal();
  // While the task waits for a box that this very thread shows further down its stack, waiting
  // here could never end: the task then finishes by itself once the box is closed.
  while (!IsQuiet() && !IsFinished() && !m_inBoxRequest.load())
    m_host.WaitServingMessages(STOP_WAIT_STEP_MS);
  // Covers a task that is still inside a box: Step stores its result only if the state is
  // unchanged, so the late result cannot overwrite this one.
  m_state.store(TASK_FINISHED);
  Signal();
}

void UpdaterTask::StartGameInstall() {
  // A cancel that arrived after the last install had ended belongs to no install: left standing
  // it would cancel this one at once and make the next real cancel a repeat that is ignored.
  if (m_state.load() == TASK_WAIT_COMMAND) {
    m_backend.ClearInstallCancel();
    m_cancelRequested.store(false);
  }
  // If the task is still busy, the request stays set and WaitForCommand takes it later without
  // sleeping.
  m_installRequested.store(true);
  Signal();
}

// Does not wait, unlike Stop.
void UpdaterTask::MarkFinished() {
  // The window is going: an install still at work is cancelled, and the destructor waits for it.
  m_stopRequested.store(true);
  m_backend.RequestInstallCancel();
  m_state.store(TASK_FINISHED);
  Signal();
}

// The marker is -1 while lowered and 0 while normal, so repeated calls change nothing. The host
// lowers the process, SetPriority this task's thread.
void UpdaterTask::LowerPriority() {
  if (m_priorityMarker.load() == -1)
    return;
  m_priorityMarker.store(-1);
  m_host.SetProcessPriorityLowered(true);
  SetPriority(platform::kThreadPriorityLowest);
}

void UpdaterTask::RestorePriority() {
  if (m_priorityMarker.load() == 0)
    return;
  m_priorityMarker.store(0);
  m_host.SetProcessPriorityLowered(false);
  SetPriority(platform::kThreadPriorityNormal);
}

// Time runs from the task's construction, so a long install uses up the delay and the next program
// then starts without extra waiting.
bool UpdaterTask::HasStartDelayPassed() const {
  return m_clock.TickCount() - m_startTime > START_DELAY_MS;
}

// Codes and message are copied before the host is called. The flag surrounds exactly the time the
// box is open and keeps Stop from waiting for a thread that is itself waiting for the window
// thread.
void UpdaterTask::RequestBox(int textId, int captionId) {
  foundation::ErrorCodeList codes;
  ecs::CopyToList(codes);
  const std::string detail(ecs::GetMessage().CStr());
  m_inBoxRequest.store(true);
  m_host.ShowErrorBox(textId, captionId, codes, detail);
  m_inBoxRequest.store(false);
}

void UpdaterTask::Send(CallerLinkType type, const RecordBytes& record) {
  m_host.SendToCaller(type, record);
}

// The code doubles as the text number of the box. The return value is always TASK_FAILED, so a
// handler can return this call directly.
int32_t UpdaterTask::ReportError(int code) {
  ecs::Push(code);
  RequestBox(code, MSG_TASK_ERROR_CAPTION);
  // The box has used the pending codes; the caller's error report still needs them.
  if (m_config.showMode == SHOW_MODE_GAME) {
    AppendPendingErrorCodes(*patch::PatchClient::CopyErrorCodes());
    SetPendingErrorDetail(patch::PatchClient::GetErrorDetail().CStr());
  }
  return TASK_FAILED;
}

// With a caller, the pending codes and detail travel in one record and are then cleared, so the
// next report does not repeat them. Without one a box is shown, and only its text depends on the
// state: 11006 for TASK_FAILED, 11005 otherwise.
void UpdaterTask::ReportFailure(int32_t state) {
  if (m_config.hasCaller) {
    foundation::ErrorCodeList codes;
    CopyPendingErrorCodes(codes);
    InstallErrorRecord record;
    record.codes.assign(codes.begin(), codes.end());
    record.detail = GetPendingErrorDetail();
    Send(UPDATER_LINK_ERROR, record.Encode());
    ClearPendingErrorCodes();
    return;
  }
  const int code = state == TASK_FAILED ? ERR_MSG_UPDATE_FAILED_LIST : ERR_MSG_UPDATE_FAILED;
  ecs::Push(code);
  RequestBox(code, MSG_TASK_ERROR_CAPTION);
}

// Fields are filled by position. Fields 1 to 3 depend on the mode and the others are the same in
// both; an unknown mode is refused before the backend is touched.
bool UpdaterTask::InitPatchClientForShowMode() {
  const uint32_t mode = m_config.showMode;
  if (mode != SHOW_MODE_BOOT && mode != SHOW_MODE_GAME)
    return false;
  const bool boot = mode == SHOW_MODE_BOOT;
  patch::PatchClientSettings settings;
  settings.fields[0] = m_config.programArgument.c_str();
  settings.fields[1] = boot ? "boot" : "game";
  settings.fields[2] =
      boot ? m_config.bootVersionCheckHost.c_str() : m_config.gameVersionCheckHost.c_str();
  settings.fields[3] = boot ? "80" : "443";
  settings.fields[4] = "zavidazo_vuzozov";
  settings.fields[5] = m_config.bootVersion.c_str();
  settings.fields[6] = "./";
  settings.fields[7] = m_config.targetFolder.c_str();
  settings.fields[8] = "http";
  return m_backend.Init(settings);
}

int32_t UpdaterTask::Prepare() {
  m_cancelRequested.store(false);
  if (!InitPatchClientForShowMode()) {
    // Codes left by the failed initialisation are more specific, so the general one is added only
    // when there are none.
    if (ecs::IsEmpty())
      ecs::Push(ERR_MSG_UPDATE_FAILED);
    RequestBox(ERR_MSG_UPDATE_FAILED, MSG_TASK_ERROR_CAPTION);
    return TASK_FAILED;
  }
  if (m_config.showMode == SHOW_MODE_BOOT)
    return TASK_INSTALL_BOOT;
  if (m_config.showMode == SHOW_MODE_GAME) {
    // A command may come back before this thread is waiting. It is not lost, because
    // m_installRequested keeps it until WaitForCommand looks.
    if (m_config.hasCaller)
      Send(UPDATER_LINK_READY, ReadyRecord{m_config.updaterWindow}.Encode());
    m_sleeper.SleepMs(AFTER_READY_PAUSE_MS);
    return TASK_WAIT_COMMAND;
  }
  return TASK_FAILED;
}

// Sets path even when it fails, because the boot install shows it as the error detail. An empty
// list file is a success with empty bytes.
bool UpdaterTask::ReadList(const char* name, Utf8String& path, std::string& bytes) {
  path = m_config.listFolder;
  path += "/";
  path += name;
  if (path.CharCount() > MAX_LIST_PATH)
    return false;
  for (int attempt = 0; attempt < LIST_OPEN_TRIES; ++attempt) {
    if (attempt > 0)
      m_sleeper.SleepMs(LIST_OPEN_RETRY_MS);
    foundation::Win32File file;
    uint64_t size = 0;
    if (!file.Open(path, "rb", 0) || !file.GetSize(&size))
      continue;
    // Too large a file is final and not retried, and it is refused before memory is set aside for
    // it.
    if (size > MAX_LIST_BYTES)
      return false;
    bytes.assign(size, '\0');
    uint64_t done = 0;
    uint64_t read = 0;
    // A read may deliver less than asked, so it continues behind the bytes already there. Testing
    // done for zero ends the loop if the file turns out shorter than its reported size.
    while (read < size &&
           file.Read(bytes.data() + read, static_cast<uint32_t>(size - read), &done) && done > 0)
      read += done;
    // A read that stops short is a failed attempt: the bytes before it are not a shorter list.
    if (read != size)
      continue;
    ecs::Clear();  // the failed attempts before this one were no failure
    return true;
  }
  return false;
}

// Waits in slices of 10 ms, so a pause of 500 ms is at most 50 sleeps and ends within about one
// slice of the install's end. With no install running it returns at once.
void UpdaterTask::PauseWhileInstalling(uint32_t milliseconds) {
  constexpr uint32_t slice = 10;
  for (uint32_t waited = 0; waited < milliseconds && m_backend.IsInstalling(); waited += slice)
    m_sleeper.SleepMs(slice);
}

// Handles one patch completely before the next: install, write the version, delete the patch. The
// version file therefore names the last patch that was finished, even when a later one fails or is
// cancelled.
int32_t UpdaterTask::InstallBootPatches() {
  ecs::Clear();
  Utf8String listPath;
  std::string bytes;
  if (!ReadList(BOOT_PATCH_LIST_NAME, listPath, bytes)) {
    ecs::SetMessage(listPath);
    ecs::Push(ERR_UPDATER_BOOT_LIST_OPEN);
    ecs::Push(ERR_MSG_FILE_ACCESS);
    RequestBox(ERR_MSG_FILE_ACCESS, MSG_TASK_ERROR_CAPTION);
    return TASK_FAILED;
  }
  const std::vector<PatchInstallListEntry> entries = ReadBootPatchList(bytes);
  patch::VersionFiles& versions = patch::VersionFiles::Instance();
  const std::string versionPath = m_config.targetFolder + "/orvynboot.ver";
  const std::string backupPath = m_config.targetFolder + "/orvynboot.bck";

  for (const PatchInstallListEntry& entry : entries) {
    ecs::Clear();
    // The list is the user's to write: a patch outside the updater's folder is refused like one
    // that does not start, so nothing elsewhere is read as a patch or deleted afterwards.
    Utf8String patchPath;
    // An entry that cannot be placed never reaches the backend, since the test below stops at its
    // first half.
    const bool placed =
        foundation::PlaceInsideFolder(m_config.listFolder, entry.patch_file, patchPath);
    if (!placed || m_backend.StartBootInstall(patchPath) != 1) {
      ecs::Push(ERR_MSG_UPDATE_FAILED);
      RequestBox(ERR_MSG_UPDATE_FAILED, MSG_TASK_ERROR_CAPTION);
      return TASK_FAILED;
    }
    // Taken from the patch's path; the same text appears in the status row and goes into the
    // version file.
    const Utf8String versionName = BootPatchVersionName(patchPath);
    m_host.SetStatusItem(MSG_INSTALLING_VERSION, versionName.CStr());
    const std::string stage = suite::TimelineFileDetails(patchPath.CStr());
    suite::RecordTimelineEvent(suite::TIMELINE_UPDATER, "install-begin", stage);

    // The poll answers 3 while the install runs, 4 when it is done, 5 when it was cancelled and 2
    // when it failed.
    int32_t result = 0;
    do {
      result = m_backend.PollBootInstall();
      if (result == 2) {
        ecs::Push(ERR_MSG_UPDATE_FAILED);
        RequestBox(ERR_MSG_UPDATE_FAILED, MSG_TASK_ERROR_CAPTION);
        return TASK_FAILED;
      }
      m_sleeper.SleepMs(BOOT_POLL_PAUSE_MS);
      uint64_t done = 0;
      uint64_t total = 0;
      m_backend.GetInstallProgress(&done, &total);
      // A total of zero gives no percentage and would divide by zero. Otherwise 512 of 2048 gives
      // 25, with fractions dropped. The round that reports the end passes here too, so the bar
      // gets its last value.
      if (total != 0)
        m_host.SetProgress(static_cast<uint32_t>(done * 100 / total));
      m_sleeper.SleepMs(BOOT_POLL_PAUSE_MS);
    } while (result == 3);

    if (result == 4) {
      suite::RecordTimelineEvent(suite::TIMELINE_UPDATER, "install-end", stage);
      // These setters return true on failure, and the first failure skips the rest. Both paths
      // have to be set before WriteBootVersion uses them.
      if (versions.SetBootVersionPath(versionPath.c_str()) ||
          versions.SetBootBackupPath(backupPath.c_str()) ||
          versions.SetBootVersion(versionName.CStr())) {
        ecs::Push(ERR_UPDATER_BOOT_VERSION_SET);
        ecs::Push(ERR_MSG_FILE_ACCESS);
        RequestBox(ERR_MSG_FILE_ACCESS, MSG_TASK_ERROR_CAPTION);
        return TASK_FAILED;
      }
      if (versions.WriteBootVersion()) {
        ecs::Push(ERR_UPDATER_BOOT_VERSION_WRITE);
        ecs::Push(ERR_MSG_FILE_ACCESS);
        RequestBox(ERR_MSG_FILE_ACCESS, MSG_TASK_ERROR_CAPTION);
        return TASK_FAILED;
      }
      // Comes after the version is written, so a failure there leaves the patch file in place.
      DeleteQuietly(patchPath);
      m_sleeper.SleepMs(AFTER_PATCH_PAUSE_MS);
      continue;
    }
    if (result == 5) {
      // The cancel has been served; left set, it would make RequestCancel ignore the next one.
      m_cancelRequested.store(false);
      return TASK_CANCELLED;
    }
    return TASK_FAILED;
  }
  // Reached only when each entry was installed; a failure or cancel leaves the list on disk.
  DeleteQuietly(listPath);
  return TASK_START_NEXT_PROGRAM;
}

int32_t UpdaterTask::InstallGamePatches() {
  // Each install starts clean, so a report carries only the codes of its own failure.
  ecs::Clear();
  // Failures differ in what follows. Those of the list go through ReportError to TASK_FAILED and
  // end the task, while those of a single patch return TASK_GAME_INSTALL_FAILED, which is reported
  // and leads back to waiting for a command.
  ClearPendingErrorCodes();
  Utf8String listPath;
  std::string bytes;
  if (!ReadList(GAME_PATCH_LIST_NAME, listPath, bytes))
    return ReportError(ERR_MSG_FILE_ACCESS);
  ListPathRules rules;
  rules.targetFolder = Utf8String(m_config.targetFolder.c_str());
  rules.downloadsFolder = m_config.listFolder;
  const GameListResult list = ReadGamePatchList(bytes, rules);
  // Only this error comes with a detail text, which becomes the message shown beside the codes.
  if (list.errorCode == ERR_UPDATER_LIST_FIELD)
    ecs::SetMessage(list.detail.c_str());
  if (list.errorCode != 0) {
    ecs::Push(list.errorCode);
    return ReportError(ERR_MSG_UPDATE_FAILED_LIST);
  }
  // Progress and completion are sent to the caller, so without one no game patch is installed.
  if (!m_config.hasCaller)
    return ReportError(ERR_MSG_UPDATE_FAILED_LIST);

  // The codes and detail of a failed step go to the pending state once.
  auto keepFailure = [] {
    AppendPendingErrorCodes(*patch::PatchClient::CopyErrorCodes());
    SetPendingErrorDetail(patch::PatchClient::GetErrorDetail().CStr());
  };
  patch::VersionFiles& versions = patch::VersionFiles::Instance();
  const std::string versionPath = m_config.targetFolder + "/orvyngame.ver";
  const std::string backupPath = m_config.targetFolder + "/orvyngame.bck";
  // Declared before the loop so that it closes only as this step returns, after the report.
  foundation::Win32File lastPatch;

  for (size_t index = 0; index < list.entries.size(); ++index) {
    const PatchInstallListEntry& entry = list.entries[index];
    ecs::Clear();
    if (m_backend.StartGameInstall(entry.patch_file) != 1) {
      keepFailure();
      return TASK_GAME_INSTALL_FAILED;
    }
    const std::string stage = suite::TimelineFileDetails(entry.patch_file.CStr());
    suite::RecordTimelineEvent(suite::TIMELINE_UPDATER, "install-begin", stage);
    int32_t result = 0;
    uint64_t done = 0;
    uint64_t total = 0;
    do {
      result = m_backend.PollGameInstall();
      // The wait is split around the progress report: at most about one second passes between
      // polls while the install runs, and hardly any once it has ended.
      PauseWhileInstalling(GAME_POLL_PAUSE_MS);
      m_backend.GetInstallProgress(&done, &total);
      if (total != 0)
        Send(UPDATER_LINK_PROGRESS, InstallProgressRecord{done, total}.Encode());
      PauseWhileInstalling(GAME_POLL_PAUSE_MS);
    } while (result == 3);

    if (result == 4) {
      suite::RecordTimelineEvent(suite::TIMELINE_UPDATER, "install-end", stage);
      // Sent even when total is zero, unlike in the loop, so the caller gets closing figures for
      // each patch.
      m_backend.GetInstallProgress(&done, &total);
      Send(UPDATER_LINK_PROGRESS, InstallProgressRecord{done, total}.Encode());
      // This version comes from the startup object, not from the list; the entry's ver_name and
      // ver_file go into the write that follows.
      const std::string gameVersion = m_config.startup->GetGameVersion();
      if (versions.SetGameVersionPath(versionPath.c_str()) ||
          versions.SetGameBackupPath(backupPath.c_str()) ||
          versions.SetGameVersion(gameVersion.c_str())) {
        ecs::Push(ERR_UPDATER_GAME_VERSION_WRITE);
        keepFailure();
        return TASK_GAME_INSTALL_FAILED;
      }
      if (versions.WriteVersionFile(entry.ver_name.CStr(), entry.ver_file.CStr())) {
        ecs::Push(ERR_UPDATER_GAME_VERSION_WRITE);
        keepFailure();
        return TASK_GAME_INSTALL_FAILED;
      }
      // The pause belongs between two installs; the last one reports at once.
      if (index + 1 < list.entries.size()) {
        DeleteQuietly(entry.patch_file);
        m_sleeper.SleepMs(AFTER_PATCH_PAUSE_MS);
      } else {
        // With three entries, indexes 0 and 1 are deleted and followed by a pause, and index 2
        // comes here. The file object is handed over because it outlives the loop.
        DeleteLastPatch(entry.patch_file, lastPatch, DELETE_INTERVAL_MS);
      }
      continue;
    }
    if (result == 5) {
      m_cancelRequested.store(false);
      return TASK_CANCELLED;
    }
    // Any result other than 4 or 5 counts as failed once the poll loop has ended.
    keepFailure();
    return TASK_GAME_INSTALL_FAILED;
  }
  // The list goes before the caller hears of the end: a caller that then writes a new list would
  // otherwise have it deleted here.
  DeleteQuietly(listPath);
  Send(UPDATER_LINK_DONE);
  return TASK_WAIT_COMMAND;
}

// Finishes the task even when the program could not be started; the box has told the user by then,
// and the window closes.
int32_t UpdaterTask::StartNextProgram() {
  std::u16string program;
  // An empty path converts without loss but names no program, so it is refused separately.
  const bool converted = NextProgramFromUtf8(m_config.nextExePath, program) && !program.empty();
  const std::u16string commandLine =
      BuildNextProgramCommandLine(program, m_config.userPath, m_config.isSteam);
  if (!converted || commandLine.size() > MAX_COMMAND_LINE || !m_host.StartProgram(commandLine)) {
    ecs::Push(ERR_MSG_UPDATE_FAILED);
    RequestBox(ERR_MSG_UPDATE_FAILED, MSG_TASK_ERROR_CAPTION);
  } else {
    // Only the file name is recorded: bin/boot.exe has its slash at 3, so the text from 4 on is
    // kept. A path without a slash is kept whole.
    const size_t slash = m_config.nextExePath.find_last_of('/');
    suite::RecordTimelineEvent(
        suite::TIMELINE_UPDATER, "next-started",
        suite::TimelineDetail(
            "program", m_config.nextExePath.substr(slash == std::string::npos ? 0 : slash + 1)));
  }
  return TASK_FINISHED;
}

// For X:\game\boot.exe, X:\data and isSteam the line is "X:\game\boot.exe" -issteam
// -userpath="X:\data". The option name stands outside the quotes, yet the usual parser joins both
// into one argument.
std::u16string BuildNextProgramCommandLine(const std::u16string& program,
                                           const std::u16string& userPath, bool isSteam) {
  std::u16string line;
  AppendQuoted(line, program);
  line += isSteam ? u" -issteam -userpath=" : u" -userpath=";
  AppendQuoted(line, userPath);
  return line;
}

}  // namespace orvyn::updater
