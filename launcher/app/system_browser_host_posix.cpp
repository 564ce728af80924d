/*
 * Makes the page host from WebKitGTK, a new one owned by the caller at each call.
 */
#include "launcher/app/system_browser_host.h"
#include "launcher/browser/webkit_browser_host.h"

namespace orvyn::launcher {

std::unique_ptr<BrowserHost> MakeSystemBrowserHost() {
  return std::make_unique<WebKitBrowserHost>();
}

}  // namespace orvyn::launcher
