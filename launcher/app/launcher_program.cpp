#include "launcher/app/launcher_program.h"

#include <cstdio>
#include <utility>

#include "launcher/app/platform_launcher_shell.h"
#include "launcher/boxes/launcher_boxes.h"
#include "launcher/core/launcher_context.h"
#include "launcher/core/launcher_sheets.h"
#include "launcher/startup/launcher_startup.h"
#include "platform/process/program_arguments.h"
#include "platform/process/start_show_state.h"
#include "platform/ui/display_failure.h"
#include "platform/ui/native_window.h"

namespace orvyn::launcher {

int RunLauncherProgram(int argc, char** argv, const char* programName,
                       std::unique_ptr<BrowserHost> pageHost) {
  // Boxes before the window (a refused start token, a second launcher) need the display too.
  if (!platform::InitializeUi()) {
    // Nothing can be shown without it: the log says why.
    std::fprintf(stderr, "%s: the display could not be opened: %s\n", programName,
                 platform::DescribeDisplayFailure().reason.c_str());
  }
  LauncherContext& context = LauncherContext::Instance();
  LauncherSheets sheets;
  LauncherBoxes boxes;
  PlatformLauncherShell shell(context, sheets, boxes, std::move(pageHost));
  SystemStartupEnvironment environment;
  LauncherStartup startup(context, sheets, shell, boxes, environment);
  return startup.Run(platform::ProgramArguments(argc, argv), platform::StartShowState());
}

}  // namespace orvyn::launcher
