#pragma once
// The page host this system offers: WebKitGTK on Linux, the WebBrowser control on Windows.
#include <memory>

#include "launcher/browser/browser_host.h"

namespace orvyn::launcher {

std::unique_ptr<BrowserHost> MakeSystemBrowserHost();

}  // namespace orvyn::launcher
