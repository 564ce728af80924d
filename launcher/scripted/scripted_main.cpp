// orvynlauncher_scripted: the launcher whole, with its page played by script in place of the
// WebBrowser control's engine, for runs under Wine, which has none. Not installed with the suite.
#include "launcher/app/launcher_program.h"
#include "launcher/scripted/scripted_browser_host.h"

int main(int argc, char** argv) {
  return orvyn::launcher::RunLauncherProgram(argc, argv, "orvynlauncher_scripted",
                                             orvyn::launcher::MakeScriptedBrowserHost());
}
