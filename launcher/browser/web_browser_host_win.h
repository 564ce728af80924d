#pragma once
// The embedded browser on Windows: the system's WebBrowser control hosted in a child of the main
// window, with a client site of our own. A publisher's top document gets window.external.user
// through the site's scripting object; program calls run through the document's script; new
// windows are refused; failed top-document loads are reported; the page never sees the
// swallowed keys or a context menu outside its edit fields.
#include <memory>

#include "launcher/browser/engine_browser_host.h"

struct IDispatch;
struct IDocHostUIHandler;

namespace orvyn::launcher {

// The script name of the page's one call and its dispatch id.
inline constexpr const char16_t* PAGE_CALL_NAME = u"user";
inline constexpr long PAGE_CALL_DISPID = 112855;

class WebBrowserHost final : public EngineBrowserHost {
 public:
  WebBrowserHost();
  ~WebBrowserHost() override;

  bool Create(platform::WindowHandle parent, BrowserSite& site,
              const BrowserSettings& settings) override;
  void Navigate(const std::u16string& url) override;
  bool RunScript(const std::u16string& script) override;
  void Close() override;

  // What the control talks to, for tests that stand in for it; null before Create and after
  // Close: the site's user-interface handler (whose GetExternal is the page's window.external),
  // the sink of the control's events, and the control itself.
  IDocHostUIHandler* UiHandler() const;
  IDispatch* EventSink() const;
  IDispatch* Control() const;

  struct Engine;

 private:
  std::unique_ptr<Engine> m_engine;
};

}  // namespace orvyn::launcher
