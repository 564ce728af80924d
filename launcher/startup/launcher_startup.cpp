/*
 * Takes the launcher from its command line to a running window and back down again.
 * LauncherStartup::Run performs the steps in a fixed order: the patch client and texts, paths,
 * configuration, start token, single-instance mutex, then the window. SystemStartupEnvironment
 * supplies the system's side of these steps behind the StartupEnvironment interface, so Run
 * reaches them only through m_environment. An early end undoes what was already started, and a
 * normal end also saves the configuration.
 */
#include "launcher/startup/launcher_startup.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/errors/error_code_stack.h"
#include "foundation/system/language_region.h"
#include "foundation/system/path_helper.h"
#include "foundation/system/path_provider.h"
#include "foundation/text/utf8_string.h"
#include "launcher/startup/install_paths.h"
#include "launcher/startup/launch_arguments.h"
#include "launcher/startup/launch_mode.h"
#include "launcher/startup/launcher_configs.h"
#include "patch/client/patch_client.h"
#include "platform/core/timer_resolution.h"
#include "platform/dialogs/box_styles.h"
#include "platform/fs/short_path.h"
#include "platform/ipc/copy_data_filter.h"
#include "platform/resources/program_strings.h"
#include "suite/startup/installer_check.h"
#include "suite/startup/suite_mutex_table.h"
#include "suite/startup/user_path_argument.h"
#include "suite/timeline/timeline.h"

namespace orvyn::launcher {
namespace {

constexpr int EXIT_FAILED = -1;
constexpr int32_t MSG_ALREADY_RUNNING = 403;
constexpr int32_t MSG_USE_BOOT_PROGRAM = 404;
constexpr int32_t CAPTION_LAUNCHER = 413;
constexpr int32_t ERROR_WINDOW = 11004;
constexpr int32_t ERROR_FILE_ACCESS = 11018;

// The ends of a start that show no box go to the log and the timeline, so that support can tell
// a launcher that stopped on purpose from one that vanished.
void LogEndWithoutBox(const char* reason, const char* why) {
  std::fprintf(stderr, "orvynlauncher: %s; the launcher ends\n", why);
  suite::RecordTimelineEvent(suite::TIMELINE_LAUNCHER, "start-ended",
                             suite::TimelineDetail("reason", reason));
}

}  // namespace

bool SystemStartupEnvironment::IsInstallerRunning() {
  // The namespace is needed here: an unqualified call would find this method and recurse.
  return suite::IsInstallerRunning();
}
void SystemStartupEnvironment::HoldBootCommonMutex() {
  suite::HoldBootCommonMutex();
}
void SystemStartupEnvironment::StartPatchClient() {
  patch::PatchClient::CreateContext();
  patch::PatchClient::InitSocketLayer();
}
// Undoes StartPatchClient in reverse, with the socket layer going before the client.
void SystemStartupEnvironment::ShutdownPatchClient() {
  patch::PatchClient::ShutdownSocketLayer();
  patch::PatchClient::Shutdown();
}
int SystemStartupEnvironment::DetectLanguage() {
  return foundation::DetectLanguage();
}
int SystemStartupEnvironment::DetectRegion() {
  return foundation::DetectRegion();
}
// A failed lookup becomes an empty path, which SetUpInstallPaths refuses.
std::u16string SystemStartupEnvironment::ModulePath() {
  std::u16string path;
  return foundation::PathHelper::GetModulePath(path) == 0 ? path : std::u16string();
}
// An empty result on failure matters only when the command line gave no user folder.
std::u16string SystemStartupEnvironment::DefaultUserFolder() {
  std::u16string folder;
  foundation::PathProvider provider;
  return provider.GetUserFolder(folder) == 0 ? folder : std::u16string();
}

std::optional<std::u16string> SystemStartupEnvironment::ShortPathName(std::u16string_view path) {
  return platform::fs::ShortPathName(path);
}
std::optional<std::tm> SystemStartupEnvironment::LocalTime() {
  return suite::LocalTimeNow();
}
// A variable that is set but empty gives an empty string, not nullopt, and so still replaces the
// mode read from the install's file.
std::optional<std::string> SystemStartupEnvironment::LaunchModeVariable() {
  const char* value = std::getenv(LAUNCH_MODE_VARIABLE);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}
// The holder is kept even when Acquire fails, so Run calls ReleaseLauncherMutex on that path too.
bool SystemStartupEnvironment::AcquireLauncherMutex() {
  m_launcherMutex = std::make_unique<suite::MutexHolder>();
  return m_launcherMutex->Acquire(suite::SuiteMutexTable::Name(suite::SUITE_MUTEX_LAUNCHER));
}
void SystemStartupEnvironment::ReleaseLauncherMutex() {
  m_launcherMutex.reset();
}

// The collaborators are kept by reference and must outlive this object.
LauncherStartup::LauncherStartup(LauncherContext& context, LauncherSheets& sheets,
                                 LauncherShell& shell, SheetBoxes& boxes,
                                 StartupEnvironment& environment, const platform::Clock& clock)
    : m_context(context),
      m_sheets(sheets),
      m_shell(shell),
      m_boxes(boxes),
      m_environment(environment),
      m_clock(clock) {}

// Returns 0 after a normal run or when the installer is running, and EXIT_FAILED for the other
// early ends. The steps depend on each other, so moving one can leave a box without its texts or a
// path unset.
int LauncherStartup::Run(const std::vector<std::string>& argv, int showState) {
  // Checked before anything is started, so this return has nothing to undo.
  if (m_environment.IsInstallerRunning()) {
    LogEndWithoutBox("installer", "the installer is running");
    return 0;
  }
  m_environment.HoldBootCommonMutex();
  m_environment.StartPatchClient();
  m_context.SetCommandLine(argv);
  const LauncherArguments arguments = DecodeLauncherArguments(argv, m_clock);
  // Stored before SetUpInstallPaths runs, because that function puts in the default folder only
  // when this is empty.
  m_context.Paths().userPath = arguments.userPath;
  // An updater started elevated reports to this window from above it.
  std::optional<platform::CopyDataFilterOpening> filter(std::in_place);

  const int detected = m_environment.DetectLanguage();
  // The texts must be loaded before the first refusal box can be shown; the language is the
  // detected one until the configuration has been read.
  m_sheets.Load(detected);
  std::optional<platform::TimerResolution> timer(std::in_place);

  // Shared clean-up for the ends after this point. It covers neither the mutex nor the shell, so
  // the later failures release those themselves before calling it.
  const auto fail = [&] {
    m_sheets.Unload();
    filter.reset();
    timer.reset();
    m_environment.ShutdownPatchClient();
    return EXIT_FAILED;
  };
  // A folder the programs cannot share is refused with the box the boot program shows for it.
  const auto refuseFolder = [&] {
    foundation::ErrorCodeStack::Push(ERROR_FILE_ACCESS);
    m_boxes.ShowSheetErrorDetailBox(ERROR_FILE_ACCESS, CAPTION_LAUNCHER, nullptr, nullptr,
                                    platform::NULL_WINDOW, platform::MB_OK);
    return fail();
  };
  // A user folder too long to use, or not text, is never replaced by the default one: the boot
  // program and the launcher would keep two configurations and downloads.
  if (arguments.userPathRefused)
    return refuseFolder();
  if (!SetUpInstallPaths(m_context, m_environment.ModulePath(),
                         m_environment.DefaultUserFolder())) {
    LogEndWithoutBox("paths", "the install's paths, its updater or its boot version are not found");
    return fail();
  }
  // The updater and the game are given the folder in the ANSI code page: one it cannot spell and
  // that has no short form either is refused like one too long.
  if (!suite::WriteUserPathArgument(m_context.Paths().userPath, [&](std::u16string_view path) {
        return m_environment.ShortPathName(path);
      })) {
    return refuseFolder();
  }
  // Must follow SetUpInstallPaths, which forms the boot configuration's path. It precedes the next
  // two boxes, so they appear in the stored language when that differs from the detected one.
  LoadLauncherConfigs(m_context, detected, m_environment.DetectRegion());

  const std::optional<std::tm> now = m_environment.LocalTime();
  // An unavailable local time is passed as a null pointer. A malformed token arrives here as 0,
  // because ParseStartToken does not accept partial numbers.
  if (!suite::CheckStartToken(arguments.startToken, now ? &*now : nullptr)) {
    m_boxes.ShowSheetMessageBox(MSG_USE_BOOT_PROGRAM, CAPTION_LAUNCHER, nullptr, nullptr,
                                platform::NULL_WINDOW, platform::MB_OK);
    return fail();
  }
  // Recorded before the mutex is tried, so a second launcher that is about to be turned away also
  // leaves a start event.
  suite::RecordTimelineEvent(suite::TIMELINE_LAUNCHER, "start");
  if (!m_environment.AcquireLauncherMutex()) {
    m_boxes.ShowSheetMessageBox(MSG_ALREADY_RUNNING, CAPTION_LAUNCHER, nullptr, nullptr,
                                platform::NULL_WINDOW, platform::MB_OK);
    m_environment.ReleaseLauncherMutex();
    return fail();
  }

  // Starts from defaults, so nothing from an earlier run of this object carries over.
  m_settings = {};
  m_settings.className =
      platform::LoadProgramString(LAUNCHER_NAME_STRING, LAUNCHER_NAME_CHARACTERS);
  m_settings.title = m_settings.className;
  // The filter also limits the label to 127 characters.
  m_settings.versionLabel = FilterLaunchText(m_context.GetBootVersionText());
  m_settings.launchMode = ReadLaunchMode(foundation::Utf8String(m_context.RootFolder()).CStr(),
                                         m_environment.LaunchModeVariable());
  // Drops the codes gathered during preparation, so a window failure below is pushed onto an empty
  // stack.
  foundation::ErrorCodeStack::Clear();
  // A stored 2 gives true, while 0 and 1 give false.
  m_settings.browserTypeAbove1 = m_context.BootValue(foundation::BOOT_KEY_BROWSER_TYPE) > 1;

  if (!m_shell.CreateLauncherWindow(m_settings)) {
    foundation::ErrorCodeStack::Push(ERROR_WINDOW);
    m_boxes.ShowSheetErrorDetailBox(ERROR_WINDOW, CAPTION_LAUNCHER, nullptr, nullptr,
                                    platform::NULL_WINDOW, platform::MB_OK);
    // What was made before the failure goes with it: the window and the worker it started.
    m_shell.Shutdown();
    m_environment.ReleaseLauncherMutex();
    return fail();
  }
  // The handle can be stored only now, since the window exists only after CreateLauncherWindow has
  // succeeded.
  m_context.SetLauncherWindowHandle(m_shell.MainWindow());
  // The launcher's working life passes inside this call; what follows is the normal shutdown.
  m_shell.ShowAndRun(showState);

  m_sheets.Unload();
  m_shell.Shutdown();
  // Keeps changes made in memory, including the switches set by LoadLauncherConfigs. The failure
  // paths skip this save.
  m_context.SaveBootConfig();
  // Comes after the shell's shutdown, because a window class can be removed only when its windows
  // are gone.
  m_shell.UnregisterWindowClass();
  filter.reset();
  // Held until the configuration is saved, so a second launcher trying the mutex before then is
  // turned away.
  m_environment.ReleaseLauncherMutex();
  timer.reset();
  // Last here as in fail, after the window, the texts and the timer are gone.
  m_environment.ShutdownPatchClient();
  return 0;
}

}  // namespace orvyn::launcher
