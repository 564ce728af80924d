/*
 * Runs the updater process from its first checks to its exit code. Start-up settles the arguments,
 * the paths, the language and the instance mutex in turn, and fills one context that the window
 * procedure and the box functions reach through a global pointer. Creating the window starts the
 * task, so the context must be complete by then. After the message loop the window, the task, the
 * view and the sheets are taken down in that order.
 */
#include "updater/app/updater_main.h"

#include <optional>

#include "foundation/errors/error_code_stack.h"
#include "foundation/system/language_region.h"
#include "foundation/system/path_helper.h"
#include "patch/client/patch_client.h"
#include "patch/engine_client/patch_client_install.h"
#include "platform/ipc/copy_data_filter.h"
#include "platform/resources/program_strings.h"
#include "platform/threads/scheduling.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/native_window.h"
#include "platform/ui/window.h"
#include "sheets/messages/boot_messages.h"
#include "suite/startup/installer_check.h"
#include "suite/startup/mutex_holder.h"
#include "suite/startup/suite_mutex_table.h"
#include "updater/app/updater_configs.h"
#include "updater/app/updater_icon.h"
#include "updater/app/updater_view.h"
#include "updater/app/updater_window_class.h"
#include "updater/core/start_values.h"
#include "updater/core/updater_codes.h"

namespace orvyn::updater {
namespace {

namespace ecs = foundation::ErrorCodeStack;

// The program's string that names its window class ("ORVYNUpdater"), and the buffer it is read
// into.
constexpr int UPDATER_CLASS_STRING = 101;
constexpr size_t UPDATER_CLASS_CHARACTERS = 100;

// The patch client's process-wide parts, shut down on every way out after they were made.
struct PatchClientScope {
  PatchClientScope() {
    patch::PatchClient::CreateContext();
    patch::PatchClient::InitSocketLayer();
  }
  // Undoes the constructor in reverse: the socket layer was started after the context was made, so
  // it is shut down first.
  ~PatchClientScope() {
    patch::PatchClient::ShutdownSocketLayer();
    patch::PatchClient::Shutdown();
  }
};

std::string FolderOf(const std::u16string& modulePath) {
  std::u16string folder = modulePath;
  foundation::PathHelper::RemoveLastComponent(folder);
  return foundation::Utf8String(folder).CStr();
}

platform::WindowHandle CreateUpdaterWindow(const std::string& className, bool boot,
                                           const std::string& bootVersion) {
  sheets::MessageArgumentList version;
  version.AppendText(foundation::Utf8String(bootVersion.c_str()));
  std::u16string title;
  // The limit counts a terminator, so the title keeps at most 127 UTF-16 units.
  FormatSheetText(title, 128, MSG_WINDOW_TITLE, &version);

  // The game-mode window is never shown, so it takes messages only and the display stays closed:
  // opening it costs megabytes (the display connection, the toolkit's theme and fonts) that the
  // install needs. A box that has to appear opens the display then.
  const bool onScreen = boot && platform::InitializeUi(platform::UiGraphics::kCairoOnly);
  if (boot && !onScreen)
    return platform::NULL_WINDOW;
  platform::WindowCreation creation;
  creation.className = className;
  creation.title = foundation::Utf8String(title).CStr();
  creation.style = platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX;
  creation.wholeWindowSize = true;
  creation.width = UPDATER_WINDOW_WIDTH;
  creation.height = UPDATER_WINDOW_HEIGHT;
  creation.x = (platform::GetScreenWidth() - UPDATER_WINDOW_WIDTH) / 2;
  creation.y = (platform::GetScreenHeight() - UPDATER_WINDOW_HEIGHT) / 2;
  creation.parent = onScreen ? platform::NULL_WINDOW : platform::HWND_MESSAGE;
  // WM_CREATE is handled inside this call, so the view, the task and the caller link are already
  // set up when the handle comes back.
  const platform::WindowHandle window = platform::CreateWindow(creation);
  if (window != platform::NULL_WINDOW && onScreen) {
    SetUpdaterWindowIcon(window);
    platform::ShowWindow(window, boot ? platform::SW_SHOW : platform::SW_HIDE);
    platform::UpdateWindow(window);
  }
  return window;
}

}  // namespace

int UpdaterMain(const std::vector<std::string>& arguments, UpdaterPlatform& platformSeams) {
  if (suite::IsInstallerRunning())
    return 0;
  suite::HoldBootCommonMutex();
  PatchClientScope patchClient;
  // Started elevated, the updater still hears its caller, which runs below it.
  std::optional<platform::CopyDataFilterOpening> filter(std::in_place);

  UpdaterWindowContext context;
  context.boxes = platformSeams.boxes;
  // Set before anything can fail with a box: without a context the box functions show nothing and
  // answer IDOK. The context is a local, so ContextReset clears the global pointer on every
  // return.
  SetUpdaterWindowContext(&context);
  struct ContextReset {
    ~ContextReset() { SetUpdaterWindowContext(nullptr); }
  } contextReset;

  const int detectedLanguage = foundation::DetectLanguage();
  UpdaterSheets sheets;
  // Loaded before the arguments are parsed, because a complaint about them already needs its text.
  sheets.Load(detectedLanguage);
  context.sheets = &sheets;

  UpdaterStartup& startup = UpdaterStartup::Instance();
  const ArgumentParseResult parsed = ParseUpdaterArguments(arguments, startup.Values());
  UpdaterStartValues& values = startup.Values();
  // A missing caller window is reported but does not end the run by itself; only incomplete
  // arguments do.
  if (parsed.callerWindowMissing) {
    ecs::Push(ERR_MSG_UPDATE_FAILED);
    ShowSheetErrorBox(ERR_MSG_UPDATE_FAILED, MSG_UPDATER_CAPTION, nullptr, nullptr,
                      platform::NULL_WINDOW, MB_OK, nullptr);
  }
  if (!parsed.complete) {
    ShowSheetMessageBox(MSG_LAUNCH_THROUGH_BOOT, MSG_UPDATER_CAPTION, nullptr, nullptr,
                        platform::NULL_WINDOW, MB_OK);
    return -1;
  }

  UpdaterConfigs configs;
  // This may fill in values.userPath, which the task's configuration copies further down.
  if (!configs.BuildConfigFilePaths(values.userPath)) {
    ecs::Push(ERR_UPDATER_CONFIG_PATHS);
    ecs::Push(ERR_MSG_FILE_ACCESS);
    ShowSheetErrorBox(ERR_MSG_FILE_ACCESS, MSG_UPDATER_CAPTION, nullptr, nullptr,
                      platform::NULL_WINDOW, MB_OK, nullptr);
    return -1;
  }
  // The sheets were loaded in the detected language, so -1 leaves the texts as they are.
  const int language = configs.LoadBootConfig(detectedLanguage);
  if (language >= 0 && sheets::BootMessages::Get())
    sheets::BootMessages::Get()->SetLanguage(language);

  // Any other mode ends here without a box, before a mutex is taken or a window made.
  if (values.showMode != SHOW_MODE_BOOT && values.showMode != SHOW_MODE_GAME)
    return -1;
  const bool boot = values.showMode == SHOW_MODE_BOOT;

  suite::MutexHolder instance;
  // The mutex name is looked up by show mode, and a failure to get it is shown to the player as an
  // updater already running.
  if (!instance.Acquire(suite::SuiteMutexTable::Name(static_cast<int32_t>(values.showMode)))) {
    ShowSheetMessageBox(MSG_ALREADY_RUNNING, MSG_UPDATER_CAPTION, nullptr, nullptr,
                        platform::NULL_WINDOW, MB_OK);
    return -1;
  }

  // The link stays null when no factory was given, so the window code tests context.link before
  // each use.
  std::unique_ptr<CallerLinkChannel> link;
  if (platformSeams.makeLink)
    link = platformSeams.makeLink(values.callerWindow);
  patch::PatchClient::AttachEngine();
  PatchClientInstallBackend backend;
  // The context keeps plain pointers to objects of this function, so the window and the task that
  // use them must be gone before it returns.
  context.startup = &startup;
  context.backend = &backend;
  context.link = link.get();
  context.clock = &platform::CurrentClock();
  context.sleeper = &platform::DefaultSystemSleeper();
  context.setProcessPriority = [](bool lowered) {
    platform::SetProcessPriorityClass(lowered ? platform::BELOW_NORMAL_PRIORITY_CLASS
                                              : platform::NORMAL_PRIORITY_CLASS);
  };
  UpdaterTaskConfig& config = context.taskConfig;
  config.showMode = values.showMode;
  config.programArgument = arguments.empty() ? std::string() : arguments[0];
  config.listFolder = foundation::Utf8String(FolderOf(configs.GetModulePath()).c_str());
  config.targetFolder = values.targetFolder;
  config.nextExePath = values.nextExePath;
  config.bootVersion = values.bootVersion;
  config.userPath = values.userPath;
  config.isSteam = values.isSteam == 1;
  // A caller window of 0 means there is no caller: the window then sends no hello and its liveness
  // timer never gives up.
  config.hasCaller = values.callerWindow != 0;
  config.startup = &startup;
  config.bootVersionCheckHost = BOOT_VERSION_CHECK_HOST;
  config.gameVersionCheckHost = GAME_VERSION_CHECK_HOST;

  const std::string className =
      platform::LoadProgramString(UPDATER_CLASS_STRING, UPDATER_CLASS_CHARACTERS);
  const bool registered = RegisterUpdaterWindowClass(className);
  const platform::WindowHandle window =
      registered ? CreateUpdaterWindow(className, boot, values.bootVersion) : platform::NULL_WINDOW;
  // A failed registration arrives here too, as a null window, and in that case there is no class
  // to unregister.
  if (window == platform::NULL_WINDOW) {
    ecs::Push(ERR_MSG_UPDATE_FAILED);
    ShowSheetErrorBox(ERR_MSG_UPDATE_FAILED, MSG_UPDATER_CAPTION, nullptr, nullptr,
                      platform::NULL_WINDOW, MB_OK, nullptr);
    if (registered)
      platform::UnregisterWindowClass(className);
    return -1;
  }

  // Comes back after a quit message, which is posted when the window closes with the task finished
  // or failed, when the caller is lost, or when the command handler asks for it.
  platform::RunMessageLoop();

  // A quit from the caller or the liveness test leaves the window: its end cancels an install
  // still at work, which is then waited for, so no data file is left half-written.
  if (platform::IsWindow(window))
    platform::DestroyWindow(window);
  // The task goes before the view, since its thread sets the progress bar through the view's
  // global instance.
  DestroyUpdaterTask();
  DestroyUpdaterView();
  sheets.Unload();
  platform::UnregisterWindowClass(className);
  filter.reset();
  // Released only after the task has ended, so a second updater of this mode cannot start while
  // the first is still writing.
  instance.Close();
  return 0;
}

}  // namespace orvyn::updater
