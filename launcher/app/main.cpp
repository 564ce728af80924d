// orvynlauncher: the launcher, installed as orvynlauncher.exe and orvynlauncher64.exe.
#include <cstdio>
#include <string>
#include <vector>

#include "launcher/app/platform_launcher_shell.h"
#include "launcher/boxes/launcher_boxes.h"
#include "launcher/core/launcher_context.h"
#include "launcher/core/launcher_sheets.h"
#include "launcher/startup/launcher_startup.h"
#include "platform/process/program_arguments.h"
#include "platform/process/start_show_state.h"
#include "platform/ui/display_failure.h"
#include "platform/ui/native_window.h"

int main(int argc, char** argv) {
  using namespace orvyn::launcher;
  // Boxes before the window (a refused start token, a second launcher) need the display too.
  if (!orvyn::platform::InitializeUi()) {
    // Nothing can be shown without it: the log says why.
    std::fprintf(stderr, "orvynlauncher: the display could not be opened: %s\n",
                 orvyn::platform::DescribeDisplayFailure().reason.c_str());
  }
  LauncherContext& context = LauncherContext::Instance();
  LauncherSheets sheets;
  LauncherBoxes boxes;
  PlatformLauncherShell shell(context, sheets, boxes);
  SystemStartupEnvironment environment;
  LauncherStartup startup(context, sheets, shell, boxes, environment);
  return startup.Run(orvyn::platform::ProgramArguments(argc, argv),
                     orvyn::platform::StartShowState());
}
