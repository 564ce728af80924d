#pragma once
// The page host of orvynlauncher_scripted: the control's host with the page played by script
// (scripted_browser_host_win.h).
#include <memory>

#include "launcher/browser/browser_host.h"

namespace orvyn::launcher {

std::unique_ptr<BrowserHost> MakeScriptedBrowserHost();

}  // namespace orvyn::launcher
