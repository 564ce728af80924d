#pragma once
// The embedded browser on WebKitGTK: a web view hosted in a child of the main window. A
// publisher's top document gets window.external.user through a script bridge whose handler lives
// in a script world of its own; program calls run through script evaluation in the page; new
// windows and back or forward navigations are refused; failed top-document loads are reported;
// the page never sees the swallowed keys or a context menu outside its edit fields.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "launcher/browser/engine_browser_host.h"

typedef struct _WebKitWebView WebKitWebView;

namespace orvyn::launcher {

class WebKitBrowserHost final : public EngineBrowserHost {
 public:
  WebKitBrowserHost();
  ~WebKitBrowserHost() override;

  void Prepare(const BrowserSettings& settings) override;
  bool Create(platform::WindowHandle parent, BrowserSite& site,
              const BrowserSettings& settings) override;
  void Navigate(const std::u16string& url) override;
  std::u16string ShownAddress() const override;
  bool RunScript(const std::u16string& script) override;
  bool RunScript(const std::u16string& script, std::function<void()> ran) override;
  void Close() override;

  // The view itself, for tests that drive it; null before Create and after Close.
  WebKitWebView* View() const;

  // Whether the browser Create made hosts the view that Prepare made.
  bool UsesPreparedView() const;

  struct Engine;
  struct Prepared;

 private:
  // The page has the call in hand: tells the call's caller, once.
  void CallReached(uint64_t call);
  // The call's end came; `reached`: the page ran it.
  void CallEnded(uint64_t call, bool reached);

  std::unique_ptr<Prepared> m_prepared;
  std::unique_ptr<Engine> m_engine;
  // Lives as long as the view may still report a script's end to this host.
  std::shared_ptr<int> m_scriptsHeard = std::make_shared<int>(0);
  // The calls sent to the page whose end has not come yet, by number, each with what to tell
  // (once) when the page is seen to have it.
  std::map<uint64_t, std::function<void()>> m_callsInFlight;
  uint64_t m_lastCall = 0;
};

}  // namespace orvyn::launcher
