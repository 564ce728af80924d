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
  using BrowserHost::RunScript;
  bool RunScript(const std::u16string& script,
                 const std::function<void(uint64_t call)>& begun) override;
  void Close() override;

  // The view itself, for tests that drive it; null before Create and after Close.
  WebKitWebView* View() const;

  // Whether the browser Create made hosts the view that Prepare made.
  bool UsesPreparedView() const;

  struct Engine;
  struct Prepared;

 private:
  // The number of the call sent under the token, 0 for a token this document was never given.
  uint64_t CallOfToken(const std::string& token) const;
  // The page began the call: what it sends from now on comes after it, so no command will name
  // an earlier call's token.
  void CallBegun(const std::string& token);
  // A new document: no token given to the one before names a call in it.
  void ForgetCallTokens();

  std::unique_ptr<Prepared> m_prepared;
  std::unique_ptr<Engine> m_engine;
  // The tokens of the calls given to the shown document that are still the latest begun or not
  // yet begun, with their numbers.
  std::map<std::string, uint64_t> m_callTokens;
  uint64_t m_lastCall = 0;
};

}  // namespace orvyn::launcher
