#pragma once
// The embedded browser on WebKitGTK: a web view hosted in a child of the main window. A
// publisher's top document gets window.external.user through a script bridge whose handler lives
// in a script world of its own; program calls run through script evaluation in the page; new
// windows and back or forward navigations are refused; failed top-document loads are reported;
// the page never sees the swallowed keys or a context menu outside its edit fields.
#include <atomic>
#include <memory>
#include <set>
#include <string>

#include "launcher/browser/browser_host.h"

typedef struct _WebKitWebView WebKitWebView;

namespace orvyn::launcher {

class WebKitBrowserHost final : public BrowserHost {
 public:
  WebKitBrowserHost();
  ~WebKitBrowserHost() override;
  WebKitBrowserHost(const WebKitBrowserHost&) = delete;
  WebKitBrowserHost& operator=(const WebKitBrowserHost&) = delete;

  void Prepare(const BrowserSettings& settings) override;
  bool Create(platform::WindowHandle parent, BrowserSite& site,
              const BrowserSettings& settings) override;
  void Navigate(const std::u16string& url) override;
  bool RunScript(const std::u16string& script) override;
  bool IsBusy() const override { return m_busy.load(); }
  int GetDocumentCompleteCount() const override { return m_documentCompleteCount.load(); }
  platform::WindowHandle HostWindow() const override { return m_hostWindow; }
  void Close() override;

  // The view itself, for tests that drive it; null before Create and after Close.
  WebKitWebView* View() const;

  // Whether the browser Create made hosts the view that Prepare made.
  bool UsesPreparedView() const;

  struct Engine;
  struct Prepared;

 private:
  std::unique_ptr<Prepared> m_prepared;
  std::unique_ptr<Engine> m_engine;
  platform::WindowHandle m_hostWindow = platform::NULL_WINDOW;
  std::atomic<bool> m_busy{false};
  std::atomic<int> m_documentCompleteCount{0};
};

}  // namespace orvyn::launcher
