#pragma once
// The embedded browser on Windows: the system's WebBrowser control hosted in a child of the main
// window, with a client site of our own. A publisher's top document gets window.external.user
// through the site's scripting object; program calls run through the document's script; new
// windows and downloads are refused; failed top-document loads are reported; the page never sees
// the swallowed keys or a context menu outside its edit fields.
#include <atomic>
#include <functional>
#include <memory>

#include "launcher/browser/engine_browser_host.h"

struct IDispatch;
struct IDocHostUIHandler;
struct IUnknown;

namespace orvyn::launcher {

// The script name of the page's one call and its dispatch id.
inline constexpr const char16_t* PAGE_CALL_NAME = u"user";
inline constexpr long PAGE_CALL_DISPID = 112855;

class WebBrowserHost final : public EngineBrowserHost {
 public:
  // Makes the control (an HRESULT, and the object on success); the system's WebBrowser control
  // unless a test stands in for it.
  using ControlMaker = std::function<long(IUnknown** control)>;
  // Runs a script in the control's top document and returns once it has run (an HRESULT): the
  // document window's execScript, unless a test stands in for the control's document.
  using ScriptRunner = std::function<long(const std::u16string& script)>;

  WebBrowserHost();
  ~WebBrowserHost() override;

  // Before Create: where the control comes from.
  void SetControlMaker(ControlMaker maker);
  void SetScriptRunner(ScriptRunner runner);

  bool Create(platform::WindowHandle parent, BrowserSite& site,
              const BrowserSettings& settings) override;
  void Navigate(const std::u16string& url) override;
  std::u16string ShownAddress() const override;
  using BrowserHost::RunScript;
  bool RunScript(const std::u16string& script,
                 const std::function<void(uint64_t call)>& begun) override;
  // The control's own answer: asked of the control on the thread that made it (a failed question
  // counts as busy); another thread gets the answer the control gave last, which that thread
  // renews at each of the control's events and each time it asks.
  bool IsBusy() const override;
  // Through the control's in-place active object, which also asks the site's key filter.
  bool TranslateAccelerator(const platform::KeyDownMessage& key) override;
  void Close() override;

  // What the control talks to, for tests that stand in for it; null before Create and after
  // Close: the site's user-interface handler (whose GetExternal is the page's window.external),
  // the sink of the control's events, and the control itself.
  IDocHostUIHandler* UiHandler() const;
  IDispatch* EventSink() const;
  IDispatch* Control() const;

  struct Engine;

 private:
  ControlMaker m_makeControl;
  ScriptRunner m_runScript;
  std::unique_ptr<Engine> m_engine;
  uint64_t m_lastCall = 0;
  mutable std::atomic<bool> m_controlBusy{false};
  // The thread that made the control, the one that may ask it.
  std::atomic<unsigned long> m_controlThread{0};
};

}  // namespace orvyn::launcher
