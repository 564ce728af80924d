/*
 * Makes the page host from the WebBrowser control, a new one owned by the caller at each call.
 */
#include "launcher/app/system_browser_host.h"
#include "launcher/browser/web_browser_host_win.h"

namespace orvyn::launcher {

std::unique_ptr<BrowserHost> MakeSystemBrowserHost() {
  return std::make_unique<WebBrowserHost>();
}

}  // namespace orvyn::launcher
