// webkit_render_probe [--warm] <url>: shows one page in the launcher's browser host and nothing
// else, in a borderless window of the launcher's size, until it is ended. The yardstick for how
// soon a page can be on screen here at all. With --warm the browser is prepared as the launcher
// prepares it and the engine then given 2 s, as the launcher's search gives it, before the page is
// asked for; the time from asking to the page's load event is printed: the engine's floor.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "launcher/browser/bridge_rules.h"
#include "launcher/browser/webkit_browser_host.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/native_window.h"
#include "platform/ui/window.h"

namespace {

class SilentSite final : public orvyn::launcher::BrowserSite {
 public:
  void OnPageCommand(const std::u16string&, uint64_t) override {}
  void OnNewDocument() override {}
  void OnNavigateError(const std::u16string&, int32_t status) override {
    std::fprintf(stderr, "webkit_render_probe: the page failed (%d)\n", status);
  }
};

}  // namespace

int main(int argc, char** argv) {
  using namespace orvyn;
  const bool warm = argc == 3 && std::string(argv[1]) == "--warm";
  if ((argc != 2 && !warm) || !platform::InitializeUi()) {
    std::fprintf(stderr, "usage: webkit_render_probe [--warm] <url> (needs a display)\n");
    return 2;
  }
  const std::string url = argv[argc - 1];
  platform::RegisterWindowClass(
      {"WebKitRenderProbe", platform::DefWindowProc, platform::RGB(0, 0, 0)});
  platform::WindowCreation creation;
  creation.className = "WebKitRenderProbe";
  creation.style = platform::WS_POPUP;
  creation.width = 1024;
  creation.height = 604;
  const platform::WindowHandle window = platform::CreateWindow(creation);
  SilentSite site;
  launcher::WebKitBrowserHost browser;
  launcher::BrowserSettings settings;
  settings.allowedOrigins = {launcher::AddressOrigin(url)};
  if (const char* authority = std::getenv("ORVYN_CA_FILE"))
    settings.certificateAuthorityFile = authority;
  if (warm) {
    browser.Prepare(settings);
    platform::WaitWhileServing([] { return false; }, 2000, platform::ServeDuringWait::kEverything);
  }
  if (window == platform::NULL_WINDOW || !browser.Create(window, site, settings))
    return 1;
  platform::ShowWindow(window, platform::SW_SHOW);
  const auto asked = std::chrono::steady_clock::now();
  browser.Navigate(std::u16string(url.begin(), url.end()));
  if (warm) {
    platform::WaitWhileServing([&] { return browser.GetDocumentCompleteCount() > 0; }, 60000,
                               platform::ServeDuringWait::kEverything);
    std::printf("page %.0f ms after it was asked for\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked)
                    .count());
    std::fflush(stdout);
  }
  return platform::RunMessageLoop();
}
