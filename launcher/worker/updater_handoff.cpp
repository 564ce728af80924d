// The launcher's side of the updater: copying the installed updater into the user folder, starting
// the copy, and the requests it sends it (install one patch, write an expansion's version file).
#include <chrono>

#include "foundation/args/encoded_arguments.h"
#include "foundation/errors/error_code_stack.h"
#include "foundation/files/file_util.h"
#include "foundation/system/path_helper.h"
#include "launcher/worker/launcher_worker.h"
#include "launcher/worker/worker_codes.h"
#include "launcher/worker/worker_texts.h"
#include "patch/client/version_files.h"
#include "platform/ui/messages.h"
#include "suite/messaging/mailbox.h"
#include "suite/startup/next_program_field.h"
#include "suite/startup/user_path_argument.h"
#include "suite/timeline/timeline.h"
#include "updater/link/caller_link_records.h"

namespace orvyn::launcher {
namespace {

namespace ecs = foundation::ErrorCodeStack;

constexpr const char16_t* UPDATER_COPY = u"downloads/orvynupdater.exe";
// The pause comes before each attempt but the first, so a copy that keeps failing sleeps 11 times,
// about 11 seconds.
constexpr int COPY_ATTEMPTS = 12;
constexpr uint32_t COPY_RETRY_MS = 1000;
// Six searches with a one-second pause before each, after which the longer wait on the updater's
// process takes over.
constexpr int STARTED_UPDATER_SEARCHES = 6;
constexpr uint32_t STARTED_UPDATER_PAUSE_MS = 1000;
constexpr uint32_t STARTED_UPDATER_WAIT_MS = 60000;
// 51 polls of 100 ms give the updater about 5.1 seconds to answer.
constexpr int MAILBOX_POLLS = 51;
constexpr uint32_t MAILBOX_POLL_MS = 100;
constexpr uint64_t SHOW_MODE_GAME = 2;
// How often the wait for an install looks at the updater's silence.
constexpr uint32_t INSTALL_WAIT_LOOK_MS = 100;
// The first major version of the systems that ask for elevation.
constexpr int ELEVATING_SYSTEM_MAJOR = 6;

}  // namespace

// Builds the target under the user folder, creates that folder and retries the copy. The
// destination is filled in once the path is built, so after a failed copy it is set although the
// result is false. With reportWithBoxes the player gets an error box; without it only the codes
// are left for the caller.
bool LauncherWorker::CopyUpdater(bool reportWithBoxes, std::string& destination) {
  std::u16string target = m_seams.context.Paths().userPath;
  if (!foundation::PathHelper::Append(target, UPDATER_COPY)) {
    ecs::Push(ERR_LAUNCHER_UPDATER_PATH);
    if (reportWithBoxes) {
      // The player-facing number goes on top of the exact code, so the stack keeps both the cause
      // and what it meant.
      ecs::Push(ERROR_UPDATER_START);
      RequestErrorBox(ERROR_VERSION_UPDATE);
    }
    return false;
  }
  destination = ToUtf8(target);
  const std::string source = ToUtf8(m_seams.context.Paths().updaterSourcePath);
  const foundation::Utf8String sourcePath(source.c_str());
  const foundation::Utf8String destinationPath(destination.c_str());
  // The constant above always contributes a slash, so rfind finds one. The result of creating the
  // folder is not looked at: if the folder is missing, the copy below fails and reports it.
  std::string folder = destination.substr(0, destination.rfind('/'));
  foundation::FileUtil::CreateDirectoryTree(foundation::Utf8String(folder.c_str()));

  bool copied = false;
  for (int attempt = 0; attempt < COPY_ATTEMPTS && !copied; ++attempt) {
    if (attempt > 0)
      SleepMs(COPY_RETRY_MS);
    // This also drops whatever was on the stack before the call, so a caller cannot keep earlier
    // codes across it.
    ecs::Clear();
    copied = foundation::FileUtil::Copy(sourcePath, destinationPath);
  }
  if (copied)
    return true;
  // What stays on the stack is the system's error of the last attempt.
  ecs::SetMessage((source + "," + destination).c_str());
  ecs::Push(ERR_LAUNCHER_UPDATER_COPY);
  if (reportWithBoxes) {
    ecs::Push(ERROR_UPDATER_START);
    RequestErrorBox(ERROR_UPDATE_FILE_ACCESS);
  }
  return false;
}

// Tests the same path that BuildUpdaterArguments passes as NextExe. Both must keep selecting the
// program in the same way, or the check would cover another path than the one sent.
bool LauncherWorker::GameProgramFitsUpdater() const {
  return suite::FitsNextProgramField(ToUtf8(m_seams.context.SelectGameExecutable(false)));
}

// Encodes what the started copy needs: the program to start next, the launcher window to answer
// to, the versions and the user folder. The window handle is read at this moment, so it must
// already be set.
std::string LauncherWorker::BuildUpdaterArguments() {
  const LauncherContext& context = m_seams.context;
  foundation::EncodedArguments arguments(m_seams.clock);
  arguments.SetNumber("ShowMode", SHOW_MODE_GAME);
  arguments.SetText("NextExe", ToUtf8(context.SelectGameExecutable(false)));
  arguments.SetNumber("CallerWindow", m_launcherWindow.load());
  arguments.SetText("BootVersion", context.GetBootVersionText());
  arguments.SetText("GameVersion", patch::BASE_VERSION_TEXT);
  // In the ANSI code page, as the started program reads it; a folder it cannot spell was refused
  // when the launcher started.
  arguments.SetText("UserPath",
                    suite::WriteUserPathArgument(context.Paths().userPath).value_or(std::string()));
  arguments.SetNumber("IsSteam", LauncherContext::IsSteam() ? 1 : 0);
  return arguments.Encode();
}

// Returns 0 when the process was started, otherwise the system's error. The process id is stored
// only on success; WaitForStartingUpdater reads it to notice when the updater has ended.
int LauncherWorker::StartUpdaterCopy(const char* verb, const std::string& copy,
                                     const std::string& parameters, platform::PromptOwner owner) {
  pid_t processId = 0;
  const int error =
      m_seams.processes.ShellExecute(verb, copy, parameters, owner, platform::SW_SHOW, &processId);
  if (error == 0) {
    m_seams.links.updaterProcessId = processId;
    suite::RecordTimelineEvent(suite::TIMELINE_LAUNCHER, "updater-started");
  }
  return error;
}

// Starts the updater with elevation for the version-file request and waits for its window. It
// shows no boxes: failures leave codes on the stack and the caller picks its own error. An updater
// window already in the shared link means one is known, so no second one is started.
bool LauncherWorker::StartUpdaterElevated() {
  if (m_seams.links.updaterWindow.load() != platform::NULL_WINDOW)
    return false;
  std::string destination;
  if (!CopyUpdater(false, destination))
    return false;
  // The copy runs as the program that was installed, or not at all.
  if (!foundation::FileUtil::SameContents(
          foundation::Utf8String(ToUtf8(m_seams.context.Paths().updaterSourcePath).c_str()),
          foundation::Utf8String(destination.c_str()))) {
    ecs::SetMessage(
        (ToUtf8(m_seams.context.Paths().updaterSourcePath) + "," + destination).c_str());
    ecs::Push(ERR_LAUNCHER_UPDATER_COPY);
    return false;
  }
  const std::string parameters = BuildUpdaterArguments();
  const std::optional<int> major = m_seams.processes.SystemMajorVersion();
  if (!major) {
    ecs::Push(ERR_LAUNCHER_SYSTEM_VERSION);
    return false;
  }
  // Major version 6 or higher asks for elevation with "runas"; 5, for example, uses "open".
  const char* verb = *major >= ELEVATING_SYSTEM_MAJOR ? "runas" : "open";
  const std::optional<int> started = StartUnlessEnding([&] {
    // The worker has no window of its own: the prompt belongs to whatever the player sees.
    return StartUpdaterCopy(verb, destination, parameters, platform::PromptOwner::Foreground());
  });
  // No result means nothing was started because the worker is ending, so no error code is added. A
  // non-zero result is a real failure and gets one.
  if (!started)
    return false;
  if (*started != 0) {
    ecs::Push(ERR_LAUNCHER_UPDATER_START);
    return false;
  }
  // The first search waits up to about two seconds; the second goes on only while the started
  // process still runs.
  if (!FindUpdaterWindow(false) && !WaitForStartingUpdater()) {
    ecs::Push(ERR_LAUNCHER_UPDATER_WINDOW);
    return false;
  }
  return true;
}

// The counterpart of StartUpdaterElevated for a start without elevation. The prompt belongs to the
// launcher's window, and copy and start failures are shown to the player in a box.
bool LauncherWorker::StartUpdater() {
  std::string destination;
  if (!CopyUpdater(true, destination))
    return false;
  const std::string source = ToUtf8(m_seams.context.Paths().updaterSourcePath);
  // The comparison comes after the copy and before the start, so a destination that differs from
  // the installed updater is never run.
  if (!foundation::FileUtil::SameContents(foundation::Utf8String(source.c_str()),
                                          foundation::Utf8String(destination.c_str()))) {
    ecs::SetMessage((source + "," + destination).c_str());
    ecs::Push(ERR_LAUNCHER_UPDATER_COPY);
    ecs::Push(ERROR_UPDATER_START);
    RequestErrorBox(ERROR_UPDATE_FILE_ACCESS);
    return false;
  }
  const std::string parameters = BuildUpdaterArguments();
  const std::optional<int> started = StartUnlessEnding([&] {
    return StartUpdaterCopy("open", destination, parameters,
                            platform::PromptOwner::Window(m_launcherWindow.load()));
  });
  if (!started)
    return false;
  if (*started != 0) {
    ecs::Push(ERROR_UPDATER_START);
    RequestErrorBox(ERROR_UPDATER_START);
    return false;
  }
  for (int i = 0; i < STARTED_UPDATER_SEARCHES; ++i) {
    // A closing launcher waits for no window: its end waits for this worker.
    if (IsEnding())
      return false;
    SleepMs(STARTED_UPDATER_PAUSE_MS);
    const platform::WindowHandle window = m_seams.peers.FindWindow(updater::UPDATER_WINDOW_CLASS);
    // Stored even when null, so an old handle does not outlive a failed search.
    m_updaterWindow = window;
    if (window != platform::NULL_WINDOW) {
      m_updaterFound = true;
      return true;
    }
  }
  return WaitForStartingUpdater();
}

// A busy machine may take the updater far longer to load and open its window than the searches
// for it allow: they go on while its process runs, up to a minute, and stop at once when it has
// ended or the launcher closes.
bool LauncherWorker::WaitForStartingUpdater() {
  // Zero means no process id was recorded; the wait then gives up after one look.
  const pid_t updater = m_seams.links.updaterProcessId.load();
  const uint32_t start = m_seams.clock.TickCount();
  // The window is looked for before the giving-up conditions, so one that has just appeared counts
  // even at the time limit.
  while (!FindUpdaterWindow(true)) {
    // The unsigned difference survives a wrap of the tick counter: from 0xFFFFFF00 to 0x00000100
    // it is 0x200, or 512 ms.
    if (IsEnding() || updater == 0 || m_seams.processes.HasEnded(updater) ||
        m_seams.clock.TickCount() - start >= STARTED_UPDATER_WAIT_MS) {
      return false;
    }
    SleepMs(STARTED_UPDATER_PAUSE_MS);
  }
  return true;
}

// Needs m_updaterWindow to be set by an earlier search. False covers a closing launcher, a version
// that cannot be encoded and a send that got no answer.
bool LauncherWorker::SendInstallRequest(const std::string& versionName) {
  if (IsEnding())
    return false;
  updater::GameVersionRecord record;
  record.version = versionName;
  const auto bytes = record.Encode();
  if (!bytes)
    return false;
  return m_seams.peers
      .SendCopyData(m_updaterWindow.load(), m_launcherWindow.load(),
                    updater::UPDATER_LINK_GAME_VERSION, *bytes)
      .has_value();
}

// Waits until the install report is signalled. True also comes back when the run is interrupted,
// so the caller must tell these apart itself; false means only that the updater stayed silent too
// long.
bool LauncherWorker::WaitForInstallReport() {
  const uint32_t asked = m_seams.clock.TickCount();
  std::unique_lock<std::mutex> lock(m_eventLock);
  while (!m_eventSignalled) {
    if (RunInterrupted())
      return true;
    if (m_characterCreationAsked.load()) {
      // Page requests are served without the event lock, so the thread that signals the report is
      // not held up. The continue then tests the signal again, since it may have been set
      // meanwhile.
      lock.unlock();
      ServePageRequests();
      lock.lock();
      continue;
    }
    // Silence is counted only while no updater window is known in the shared link.
    if (m_seams.links.updaterWindow.load() == platform::NULL_WINDOW) {
      const uint32_t lastReply = m_seams.links.updaterLastReply.load();
      // Silence runs from the later of the request and the last reply. With asked = 5000, a reply
      // at 4000 is older and 5000 counts; a reply at 7000 moves the start to 7000. The signed
      // difference keeps this order across a counter wrap, and a reply time of 0 means none came.
      const uint32_t heard =
          lastReply != 0 && static_cast<int32_t>(lastReply - asked) > 0 ? lastReply : asked;
      if (static_cast<uint32_t>(m_seams.clock.TickCount() - heard) > UPDATER_SILENCE_LIMIT_MS)
        return false;
    }
    // A signal ends this early; the timeout makes sure interruption, page requests and silence are
    // looked at even when nothing is signalled.
    m_eventChanged.wait_for(lock, std::chrono::milliseconds(INSTALL_WAIT_LOOK_MS));
  }
  // Consumed under the lock, so the next wait does not take this report for its own.
  m_eventSignalled = false;
  return true;
}

// Has the updater write an expansion's version file, starting it elevated if none is open. The
// answer comes back through the mailbox rather than from the send. errorCode is set only when the
// result is false.
bool LauncherWorker::WriteExpansionVersionThroughUpdater(int32_t expansion,
                                                         const std::string& gameFolder,
                                                         int32_t& errorCode) {
  m_updaterFound = false;
  platform::WindowHandle window = m_seams.peers.FindWindow(updater::UPDATER_WINDOW_CLASS);
  m_updaterWindow = window;
  if (window != platform::NULL_WINDOW) {
    m_updaterFound = true;
  } else if (!GameProgramFitsUpdater()) {
    // Checked before the start because the path is part of the new updater's arguments. An updater
    // that is already open skips this check.
    errorCode = ERR_LAUNCHER_GAME_PATH_TOO_LONG;
    return false;
  } else if (!StartUpdaterElevated()) {
    errorCode = ERR_LAUNCHER_VERSION_WRITE_UPDATER;
    return false;
  }
  // Searched again so that the request goes to the window present now, whether it was found or
  // just started.
  window = m_seams.peers.FindWindow(updater::UPDATER_WINDOW_CLASS);
  m_updaterWindow = window;

  updater::VersionWriteRequest request;
  request.expansion = static_cast<uint32_t>(expansion);
  request.version = patch::BASE_VERSION_TEXT;
  request.folder = gameFolder;
  suite::Mailbox& mailbox = suite::Mailbox::Instance();
  // A late answer to an earlier request is never read as this one's.
  mailbox.Clear(suite::Mailbox::SLOT_VERSION_WRITE_RESULT);
  if (const auto bytes = request.Encode(); bytes && !IsClosing()) {
    m_seams.peers.SendCopyData(window, m_launcherWindow.load(), updater::UPDATER_LINK_WRITE_VERSION,
                               *bytes);
  }
  int32_t answer = 0;
  for (int poll = 0; poll < MAILBOX_POLLS; ++poll) {
    if (mailbox.Pop(suite::Mailbox::SLOT_VERSION_WRITE_RESULT, answer)) {
      // Zero is success; any other answer is the error code and is handed on unchanged.
      if (answer != 0) {
        errorCode = answer;
        return false;
      }
      return true;
    }
    SleepMs(MAILBOX_POLL_MS);
  }
  errorCode = ERR_LAUNCHER_VERSION_WRITE_TIMEOUT;
  return false;
}

}  // namespace orvyn::launcher
