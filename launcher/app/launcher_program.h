#pragma once
// The launcher program from its command line to its exit code: orvynlauncher and the launcher with
// its page played by script, which differ in their page host alone.
#include <memory>

#include "launcher/browser/browser_host.h"

namespace orvyn::launcher {

// programName names the program in the log; without a page host the system's serves the page.
int RunLauncherProgram(int argc, char** argv, const char* programName,
                       std::unique_ptr<BrowserHost> pageHost = nullptr);

}  // namespace orvyn::launcher
