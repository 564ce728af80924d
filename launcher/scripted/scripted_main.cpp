// orvynlauncher_scripted: the launcher whole, with its page played by script in place of the
// WebBrowser control's engine, for runs under Wine, which has none. Not installed with the suite.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "launcher/app/platform_launcher_shell.h"
#include "launcher/boxes/launcher_boxes.h"
#include "launcher/core/launcher_context.h"
#include "launcher/core/launcher_sheets.h"
#include "launcher/scripted/scripted_browser_host.h"
#include "launcher/startup/launcher_startup.h"
#include "platform/process/program_arguments.h"
#include "platform/process/start_show_state.h"
#include "platform/ui/display_failure.h"
#include "platform/ui/native_window.h"

int main(int argc, char** argv) {
  using namespace orvyn::launcher;
  if (!orvyn::platform::InitializeUi()) {
    std::fprintf(stderr, "orvynlauncher_scripted: the display could not be opened: %s\n",
                 orvyn::platform::DescribeDisplayFailure().reason.c_str());
  }
  LauncherContext& context = LauncherContext::Instance();
  LauncherSheets sheets;
  LauncherBoxes boxes;
  PlatformLauncherShell shell(context, sheets, boxes, MakeScriptedBrowserHost());
  SystemStartupEnvironment environment;
  LauncherStartup startup(context, sheets, shell, boxes, environment);
  return startup.Run(orvyn::platform::ProgramArguments(argc, argv),
                     orvyn::platform::StartShowState());
}
