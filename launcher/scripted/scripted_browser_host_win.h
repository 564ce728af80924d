#pragma once
// The launcher's page host with the page played by script: the real WebBrowser control's host,
// with a stand-in control whose documents load over the publisher's https and whose page is the
// scripted one. The page's commands reach the launcher through the host's window.external, as
// the control's script calls do; the launcher's calls into the page go to the scripted page where
// the host would have the control's document run them.
#include <memory>
#include <string>
#include <vector>

#include "launcher/browser/tests/stand_in_control_win.h"
#include "launcher/browser/web_browser_host_win.h"
#include "launcher/scripted/page_timers_win.h"
#include "launcher/scripted/page_view_win.h"
#include "launcher/scripted/scripted_page.h"
#include "launcher/scripted/site_requests.h"

namespace orvyn::launcher {

class ScriptedBrowserHost final : public BrowserHost, private PageSurface {
 public:
  ScriptedBrowserHost();
  ~ScriptedBrowserHost() override;

  bool Create(platform::WindowHandle parent, BrowserSite& site,
              const BrowserSettings& settings) override;
  void Navigate(const std::u16string& url) override;
  using BrowserHost::RunScript;
  bool RunScript(const std::u16string& script,
                 const std::function<void(uint64_t call)>& begun) override;
  bool IsBusy() const override { return m_host.IsBusy(); }
  std::u16string ShownAddress() const override { return m_host.ShownAddress(); }
  bool TranslateAccelerator(const platform::KeyDownMessage& key) override {
    return m_host.TranslateAccelerator(key);
  }
  int GetDocumentCompleteCount() const override { return m_host.GetDocumentCompleteCount(); }
  platform::WindowHandle HostWindow() const override { return m_host.HostWindow(); }
  void Close() override;

 private:
  // PageSurface
  void Send(const std::u16string& command) override;
  void Later(uint32_t delayMs, std::function<void()> action) override;
  void GoTo(const std::u16string& address) override;
  SiteAnswer Request(const std::string& method, const std::string& url,
                     const std::string& formBody) override;
  bool IsShown() const override;
  void Show(const PageView& view) override;

  // The control's side of a navigation: it starts now and ends from the message loop.
  void BeginLoad(const std::u16string& url);
  void FinishLoad(const std::u16string& url);
  void Fire(long dispatchId, std::vector<VARIANT> arguments);

  std::unique_ptr<testing::StandInControl> m_control;
  bool m_oleStarted = false;
  WebBrowserHost m_host;
  SiteRequests m_requests;
  ScriptedPage m_page;
  std::unique_ptr<PageTimers> m_timers;
  std::unique_ptr<PageViewWindow> m_view;
  // The top document's address once loaded; its navigations, the newest of which loads.
  std::u16string m_shown;
  uint64_t m_navigation = 0;
};

}  // namespace orvyn::launcher
