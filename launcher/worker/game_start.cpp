// Starting the programs that follow the launcher: the game client, the character-creation client
// from the trial folder (which keeps a link to the launcher), and the boot program.
#include "foundation/args/encoded_arguments.h"
#include "foundation/errors/error_code_stack.h"
#include "foundation/files/file_util.h"
#include "launcher/worker/launcher_worker.h"
#include "launcher/worker/worker_codes.h"
#include "launcher/worker/worker_texts.h"
#include "suite/startup/user_path_argument.h"
#include "suite/timeline/timeline.h"

namespace orvyn::launcher {
namespace {

namespace ecs = foundation::ErrorCodeStack;

// Keeps what follows the last '/'. Without a slash rfind gives npos, and npos + 1 wraps to 0, so
// the whole name is returned.
std::string FileName(const std::u16string& path) {
  const std::string narrow = ToUtf8(path);
  return narrow.substr(narrow.rfind('/') + 1);
}

constexpr size_t COMMAND_LINE_CHARS = 2048;

// Stops a negative setting from turning into a huge unsigned one: -1 becomes 0, not
// 18446744073709551615.
uint64_t NonNegative(int64_t value) {
  return value < 0 ? 0 : static_cast<uint64_t>(value);
}

}  // namespace

// Returns the quoted executable followed by one quoted, encoded argument block, or an empty string
// when the line is too long. StartProgram turns that empty string into an error number.
std::string LauncherWorker::BuildGameCommandLine(const std::u16string& executable,
                                                 bool characterCreation) {
  LauncherContext& context = m_seams.context;
  // The reset is passed on once: the value before it is cleared goes to the game.
  const uint32_t configReset = context.BootValue(foundation::BOOT_KEY_CONFIG_RESET);
  if (configReset != 0)
    context.SetBootValue(foundation::BOOT_KEY_CONFIG_RESET, 0);

  foundation::EncodedArguments arguments(m_seams.clock);
  arguments.SetNumber("DEV.UseArcPack", 1);
  arguments.SetNumber("DEV.DataPathType", 1);
  arguments.SetNumber("DEV.MaxEntitledExpansionID", NonNegative(m_maxExpansion.load()));
  arguments.SetNumber("SYS.Region", NonNegative(m_region.load()));
  arguments.SetNumber("language", context.BootValue(foundation::BOOT_KEY_LANGUAGE));
  arguments.SetText("ver", context.GetGameVersionText());
  if (!characterCreation && LauncherContext::IsSteam())
    arguments.SetNumber("IsSteam", 1);
  const foundation::Utf8String sessionId = m_seams.patchClient.GetSessionId();
  // The text "NULL" counts as no session here, and the argument is then left out altogether.
  if (std::string_view(sessionId.CStr()) != "NULL")
    arguments.SetText("DEV.TestSID", sessionId.CStr());
  arguments.SetNumber("resetConfig", configReset);
  // In the ANSI code page, as the started program reads it; a folder it cannot spell was refused
  // when the launcher started.
  arguments.SetText("UserPath",
                    suite::WriteUserPathArgument(context.Paths().userPath).value_or(std::string()));
  if (characterCreation)
    arguments.SetNumber("CallerWindow", m_launcherWindow.load());

  std::string line = "\"" + ToUtf8(executable) + "\" \"" + arguments.Encode() + "\"";
  // Counted in UTF-8 bytes: a line of 2047 still passes, one of 2048 is emptied.
  if (line.size() >= COMMAND_LINE_CHARS)
    line.clear();
  return line;
}

// Returns 0 only when the process was started, and only then is the event put on the timeline.
int LauncherWorker::StartProgram(const std::string& commandLine, const std::u16string& executable,
                                 const char* timelineEvent, pid_t* processId) {
  // A line too long for the system's start is refused as the system would refuse it.
  const int error =
      commandLine.empty() ? 206 : m_seams.processes.StartCommandLine(commandLine, processId);
  if (error == 0) {
    suite::RecordTimelineEvent(suite::TIMELINE_LAUNCHER, timelineEvent,
                               suite::TimelineDetail("program", FileName(executable)));
  }
  return error;
}

// A started game ends the launcher through WORKER_EXIT, while a failure leads back to the start
// page.
LauncherWorkerState LauncherWorker::StartGame() {
  if (!LoadGameVersions())
    return WORKER_SHOW_START_PAGE;
  const std::u16string executable =
      m_seams.context.SelectGameExecutable(m_seams.context.IsDx11Enabled());
  const std::string line = BuildGameCommandLine(executable, false);
  const std::optional<int> started =
      StartUnlessEnding([&] { return StartProgram(line, executable, "game-started", nullptr); });
  // An empty result means the launcher is ending and nothing was started. Idle is harmless as an
  // answer, since SetStateFromStep does not replace a WORKER_EXIT that is already stored.
  if (!started)
    return WORKER_IDLE;
  const int error = *started;
  if (error == 0)
    return WORKER_EXIT;
  // Pushed from the system's number up to the launcher's own code, and before the box is
  // requested: the box lists the stack, which is cleared once it has been shown.
  ecs::Push(error);
  ecs::Push(foundation::ERR_WIN32_ERROR);
  ecs::Push(ERR_LAUNCHER_GAME_START);
  RequestErrorBox(ERROR_VERSION_UPDATE);
  return WORKER_SHOW_START_PAGE;
}

// On false the caller puts the phase back to CLIENT_AVAILABLE, so the phase is changed here only
// after the process has started.
bool LauncherWorker::StartGameWithCallerWindow() {
  const std::u16string trial =
      m_seams.context.SelectTrialExecutable(m_seams.context.IsDx11Enabled());
  // Looked at before anything else, so that a missing trial program gets its own message and not
  // the general start error.
  if (!foundation::FileUtil::IsFile(foundation::Utf8String(trial))) {
    RequestErrorBox(ERROR_TRIAL_MISSING);
    return false;
  }
  if (!LoadGameVersions())
    return false;
  const std::string line = BuildGameCommandLine(trial, true);
  {
    // Forgotten before the start, not after it: a quick client could otherwise have its newly
    // registered window erased.
    const std::lock_guard<SpinLock> lock(m_seams.links.gameLock);
    m_seams.links.gameWindow = platform::NULL_WINDOW;
  }
  pid_t processId = 0;
  const std::optional<int> started =
      StartUnlessEnding([&] { return StartProgram(line, trial, "chara-started", &processId); });
  if (!started)
    return false;
  const int error = *started;
  if (error != 0) {
    ecs::Push(error);
    ecs::Push(foundation::ERR_WIN32_ERROR);
    ecs::Push(ERR_LAUNCHER_GAME_START);
    RequestErrorBox(ERROR_VERSION_UPDATE);
    return false;
  }
  m_clientPhase = CLIENT_STARTED;
  // The id is kept twice, in the worker and in the link state shared with the window side.
  m_gameProcessId = processId;
  m_seams.links.gameProcessId = processId;
  m_seams.context.SetBootValue(foundation::BOOT_KEY_STARTUP_CHARA_CREATION, 1);
  m_seams.context.SaveBootConfig();
  {
    // The client's 10 s to register run from its start.
    const std::lock_guard<SpinLock> lock(m_seams.links.gameLock);
    m_seams.links.gameLastReply = m_seams.clock.TickCount();
  }
  return true;
}

// The empty quoted argument stands where the game's line carries its encoded block. The launcher
// exits after this one attempt, whatever its result.
LauncherWorkerState LauncherWorker::RestartBoot() {
  const std::string line = "\"" + ToUtf8(m_seams.context.Paths().bootExecutable) + "\" \"\"";
  StartUnlessEnding([&] { return m_seams.processes.StartCommandLine(line, nullptr); });
  return WORKER_EXIT;
}

}  // namespace orvyn::launcher
