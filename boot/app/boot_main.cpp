/*
 * Runs the boot program from start to exit. BootMain passes a series of gates (installer running,
 * configuration, single instance, install under way), each of which can end the start early, and
 * then builds the objects that the boot thread and the window share. Those objects are locals of
 * BootMain, reached by reference or pointer, so the thread must be finished before the function
 * returns. The message loop sits in the middle: what comes before it sets up, and what follows
 * takes down the thread, window, texts, class and mutex in that order.
 */
#include "boot/app/boot_main.h"

#include <atomic>
#include <cstdio>

#include "boot/app/boot_icon.h"
#include "boot/app/boot_platform.h"
#include "boot/app/boot_window_class.h"
#include "boot/core/boot_codes.h"
#include "boot/core/boot_command_line.h"
#include "boot/core/boot_install_under_way.h"
#include "boot/core/boot_setup.h"
#include "boot/core/wide_text.h"
#include "boot/window/boot_boxes.h"
#include "boot/window/boot_sheets.h"
#include "boot/window/boot_window.h"
#include "foundation/errors/error_code_stack.h"
#include "foundation/system/language_region.h"
#include "patch/client/patch_client.h"
#include "patch/client/version_files.h"
#include "platform/dialogs/box_styles.h"
#include "platform/resources/program_strings.h"
#include "platform/ui/display_failure.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/native_window.h"
#include "platform/ui/window.h"
#include "platform/wrapper/wrapper_entry_points.h"
#include "suite/publisher/publisher_addresses.h"
#include "suite/startup/installer_check.h"
#include "suite/startup/mutex_holder.h"
#include "suite/startup/suite_mutex_table.h"
#include "suite/timeline/timeline.h"

namespace orvyn::boot {
namespace {

namespace ecs = foundation::ErrorCodeStack;

constexpr size_t WINDOW_TITLE_FIELD = 128;
// The program's string that names its window class ("ORVYNBoot"), and the buffer it is read into.
constexpr int BOOT_CLASS_STRING = 102;
constexpr size_t BOOT_CLASS_CHARACTERS = 100;

// The patch client's process-wide parts, shut down on every way out after they were made.
struct PatchClientScope {
  // The context is made before the socket layer, and the destructor undoes the two in reverse.
  PatchClientScope() {
    patch::PatchClient::CreateContext();
    patch::PatchClient::InitSocketLayer();
  }
  ~PatchClientScope() {
    patch::PatchClient::ShutdownSocketLayer();
    patch::PatchClient::Shutdown();
  }
};

// Puts the code on the error stack before the box is shown. BootMain calls it directly and also
// hands it to LoadBootConfigs as its way to report a failure.
void ShowStartupError(int32_t code) {
  ecs::Push(code);
  ShowBootErrorBox(code, MSG_ERROR_CAPTION, nullptr, nullptr, platform::NULL_WINDOW,
                   platform::MB_OK);
}

std::string BootVersionText() {
  return patch::VersionFiles::Instance().GetBootVersion();
}

// The boot version is the message's one argument. BootMain calls this after the sheets are loaded
// and the message language is settled, so the title comes out in the final language.
std::string WindowTitle() {
  sheets::MessageArgumentList version;
  version.AppendText(foundation::Utf8String(BootVersionText().c_str()));
  return Narrow(FormatBootMessage(MSG_WINDOW_TITLE, &version, WINDOW_TITLE_FIELD));
}

// Ten attempts have at most nine waits between them, so a display that stays away holds the start
// up for about nine seconds of sleeping.
constexpr int DISPLAY_ATTEMPTS = 10;
constexpr uint32_t DISPLAY_RETRY_MS = 1000;

// A display server that its last client leaves restarts (the default where no desktop session
// holds it), and drops the connections being set up meanwhile. The updater that starts this
// program again as it ends is often that last client, so a named display that fails is asked
// again for a while. Every failure goes to the log with its reason, for support.
bool OpenDisplay() {
  for (int attempt = 1;; ++attempt) {
    if (platform::InitializeUi(platform::UiGraphics::kCairoOnly))
      return true;
    const platform::DisplayFailure failure = platform::DescribeDisplayFailure();
    // Both conditions are needed: a failure that cannot clear by itself ends the loop at once, and
    // the tenth attempt is the last even if the display might still answer.
    const bool again = failure.mayAnswerLater && attempt < DISPLAY_ATTEMPTS;
    std::fprintf(stderr, "orvynboot: the display could not be opened (attempt %d): %s%s\n", attempt,
                 failure.reason.c_str(), again ? "; asking again" : "");
    if (!again)
      return false;
    suite::RecordTimelineEvent(suite::TIMELINE_BOOT, "display-retry",
                               suite::TimelineDetail("reason", failure.reason));
    platform::DefaultSystemSleeper().SleepMs(DISPLAY_RETRY_MS);
  }
}

// Returns NULL_WINDOW both when the display does not open and when the window cannot be made; the
// caller treats the two alike. The display comes first because the screen size read for centring
// depends on it.
platform::WindowHandle CreateBootWindow(const std::string& className, const std::string& title,
                                        int showState) {
  if (!OpenDisplay())
    return platform::NULL_WINDOW;
  platform::WindowCreation creation;
  creation.className = className;
  creation.title = title;
  creation.style = platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX;
  creation.wholeWindowSize = true;
  creation.width = BOOT_WINDOW_WIDTH;
  creation.height = BOOT_WINDOW_HEIGHT;
  creation.x = (platform::GetScreenWidth() - BOOT_WINDOW_WIDTH) / 2;
  creation.y = (platform::GetScreenHeight() - BOOT_WINDOW_HEIGHT) / 2;
  const platform::WindowHandle window = platform::CreateWindow(creation);
  if (window != platform::NULL_WINDOW) {
    // The icon is set before the window is shown, so it does not appear without one first.
    SetBootWindowIcon(window);
    platform::ShowWindow(window, showState);
    platform::UpdateWindow(window);
  }
  return window;
}

// Gathers what the boot thread needs from the arguments, paths, configuration and environment. The
// window handle is not known yet; the makeThread function in BootMain fills it in later.
BootThreadConfig MakeThreadConfig(const std::vector<std::string>& arguments, const BootPaths& paths,
                                  BootConfigs& configs) {
  const suite::PublisherEndpoint check =
      suite::PublisherAddresses::FromEnvironment().BootVersionCheck();
  foundation::BootDebugConfig& debug = configs.BootDebug();
  BootThreadConfig config;
  config.patchInputs.arguments = arguments;
  config.patchInputs.bootVersion = BootVersionText();
  config.patchInputs.userPath = paths.userPath;
  config.patchInputs.bootProgramPath = paths.bootProgramPath;
  config.patchInputs.host = check.host;
  config.patchInputs.port = check.port;
  // The repository text is taken over only while its switch is non-zero; a text left in the
  // configuration with the switch at 0 has no effect.
  if (debug.GetEntry(foundation::BOOT_DEBUG_KEY_ANOTHER_REPO_BOOTUP).GetUint() != 0) {
    config.patchInputs.repositoryOverride =
        debug.GetEntry(foundation::BOOT_DEBUG_KEY_ANOTHER_REPO_BOOTUP_REPO).GetText().CStr();
  }
  config.userPath = paths.userPath;
  config.bootProgramPath = paths.bootProgramPath;
  config.updaterPath = paths.updaterPath;
  config.launcherPath = paths.launcherPath;
  config.bootVersion = BootVersionText();
  config.versionCheckMode =
      configs.Boot().GetEntry(foundation::BOOT_KEY_BOOT_VERSION_CHECK_MODE).GetUint();
  config.skipVersionCheck =
      debug.GetEntry(foundation::BOOT_DEBUG_KEY_SKIP_BOOTUP_VERCHECK).GetUint() != 0;
  config.versionCheckPortOverride = static_cast<int32_t>(
      debug.GetEntry(foundation::BOOT_DEBUG_KEY_BOOT_VERCHECK_PORT_VALUE).GetUint());
  config.fakeUserAgent = debug.GetEntry(foundation::BOOT_DEBUG_KEY_FAKE_USER_AGENT).GetUint();
  config.wrapperPresent = platform::CurrentWrapper().IsTransgaming() != 0;
  return config;
}

}  // namespace

int BootMain(const std::vector<std::string>& arguments, const BootBoxPresenter& boxes,
             int showState) {
  suite::RecordTimelineEvent(suite::TIMELINE_BOOT, "started");
  // Checked before any mutex is taken or the patch client is set up, so this return has nothing to
  // undo.
  if (suite::IsInstallerRunning())
    return 0;
  suite::HoldBootCommonMutex();
  // Declared ahead of the objects that use the patch client, so it is destroyed after them on each
  // return below.
  PatchClientScope patchClient;
  SetBootBoxPresenter(boxes);

  const BootCommandLine commandLine = ParseBootCommandLine(arguments);
  ApplyBootEnvironment(commandLine);

  // The sheets are loaded in the detected language before the configuration is read, since a
  // failure there already needs texts for its box.
  const DetectedLocale detected{foundation::DetectLanguage(), foundation::DetectRegion()};
  BootSheets sheets;
  sheets.Load(detected.language);

  BootConfigs configs;
  BootPaths paths;
  paths.userPath = commandLine.userPath;
  paths.userPathRefused = commandLine.userPathRefused;
  foundation::PathProvider provider;
  // Starts as the detected language and goes into LoadBootConfigs, which may leave another one in
  // it; the messages are switched only if it differs.
  int32_t language = detected.language;
  if (!LoadBootConfigs(configs, paths, provider, platform::DefaultSystemSleeper(), ShowStartupError,
                       detected, language)) {
    return -1;
  }
  if (language != detected.language)
    SetBootMessageLanguage(language);

  // Taken before the check for an install under way and held until the end of the run. A second
  // instance gets a box and -1, whereas a start during an install ends quietly with 0.
  suite::MutexHolder instance;
  if (!instance.Acquire(suite::SuiteMutexTable::Name(suite::SUITE_MUTEX_BOOT))) {
    ShowBootMessageBox(MSG_ALREADY_RUNNING, MSG_BOOT_CAPTION, nullptr, nullptr,
                       platform::NULL_WINDOW, platform::MB_OK);
    return -1;
  }
  // A start while the boot patch of an earlier one is being installed (the player started the
  // program twice): the updater starts the boot program again once the patch is in, so this one
  // ends here, showing nothing, rather than check the old version again, list the patch over the
  // updater's list and start a second updater.
  if (IsBootInstallUnderWay(paths.userPath)) {
    suite::RecordTimelineEvent(suite::TIMELINE_BOOT, "install-under-way");
    return 0;
  }

  // Shared between the window and the system object, which both point at these two, so they are
  // declared before either.
  std::atomic<pid_t> updaterProcess{0};
  std::atomic<bool> updaterWindowUp{false};
  ProcessBootPatchClient bootPatchClient;
  PlatformBootSystem system(updaterProcess, updaterWindowUp);
  const BootThreadConfig threadConfig = MakeThreadConfig(arguments, paths, configs);
  BootWindowContext context;
  context.title = WindowTitle();
  context.sheets = sheets.GetSheetSet();
  context.updaterProcess = &updaterProcess;
  context.updaterWindowUp = &updaterWindowUp;
  // Each call copies the prepared configuration and adds its window. The patch client and system
  // are passed on by reference, so a thread made here must not outlive this function.
  context.makeThread = [&](platform::WindowHandle window, BootThreadHost& host) {
    BootThreadConfig config = threadConfig;
    config.bootWindow = window;
    return std::make_unique<BootThread>(
        std::move(config), BootThreadSeams{bootPatchClient, host, system, platform::CurrentClock(),
                                           platform::DefaultSystemSleeper()});
  };
  // Set before the window is created, so the context is in place for its first message.
  SetBootWindowContext(&context);
  // The context is a local, so the window code's pointer to it has to be cleared on each return
  // below. Being declared after the context, this guard runs before the context is destroyed.
  struct ContextReset {
    ~ContextReset() { SetBootWindowContext(nullptr); }
  } contextReset;

  const std::string className =
      platform::LoadProgramString(BOOT_CLASS_STRING, BOOT_CLASS_CHARACTERS);
  if (!RegisterBootWindowClass(className)) {
    ShowStartupError(ERROR_VERSION_CHECK);
    return -1;
  }
  const platform::WindowHandle window = CreateBootWindow(className, context.title, showState);
  // From here on the class is registered, so a failure has to unregister it; the failed
  // registration above had nothing to take back.
  if (window == platform::NULL_WINDOW) {
    ShowStartupError(ERROR_VERSION_CHECK);
    platform::UnregisterWindowClass(className);
    return -1;
  }
  suite::RecordTimelineEvent(suite::TIMELINE_BOOT, "window-shown");

  platform::RunMessageLoop();

  // The loop ends once the thread has finished its work; it may still be posting its close.
  if (std::unique_ptr<BootThread> thread = TakeBootThread()) {
    // Waiting comes before destroying the window, so a close that the thread still posts finds its
    // target. The window may already be gone by then, hence the IsWindow test.
    thread->Wait();
    if (platform::IsWindow(window))
      platform::DestroyWindow(window);
  } else if (platform::IsWindow(window)) {
    platform::DestroyWindow(window);
  }
  // The texts go after the thread has ended and the class after its window. The mutex is released
  // last of these, so another start cannot get it while this one is still taking things down.
  sheets.Unload();
  platform::UnregisterWindowClass(className);
  instance.Close();
  return 0;
}

}  // namespace orvyn::boot
