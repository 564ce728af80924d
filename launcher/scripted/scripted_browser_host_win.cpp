#include "platform/ui/win32_api.h"

#include <dispex.h>
#include <exdispid.h>
#include <mshtmhst.h>

#include "launcher/scripted/scripted_browser_host.h"
#include "launcher/scripted/scripted_browser_host_win.h"

#include "launcher/browser/bridge_rules.h"
#include "platform/core/wide_text.h"
#include "platform/ui/hwnd.h"
#include "suite/publisher/publisher_addresses.h"

namespace orvyn::launcher {
namespace {

constexpr const char16_t* BLANK_PAGE = u"about:blank";

// A variant of the call's own, cleared with it.
struct Variant {
  VARIANT value;
  Variant() { ::VariantInit(&value); }
  explicit Variant(std::u16string_view text) : Variant() {
    value.vt = VT_BSTR;
    value.bstrVal = ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                        static_cast<UINT>(text.size()));
  }
  explicit Variant(long number) : Variant() {
    value.vt = VT_I4;
    value.lVal = number;
  }
  // Takes a reference of its own, which VariantClear gives back; the caller keeps the one it had.
  explicit Variant(IDispatch* object) : Variant() {
    value.vt = VT_DISPATCH;
    value.pdispVal = object;
    if (object != nullptr)
      object->AddRef();
  }
  ~Variant() { ::VariantClear(&value); }
  // A bitwise copy would make two destructors free the same string or release the same object.
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;

  // Points at this object's value without owning it, so the result must not outlive the Variant
  // and needs no clearing.
  VARIANT Reference() {
    VARIANT reference;
    ::VariantInit(&reference);
    reference.vt = VT_BYREF | VT_VARIANT;
    reference.pvarVal = &value;
    return reference;
  }
};

// Lets an event's receiver write into the caller's variable, which therefore has to live until the
// event returns.
VARIANT CancelOf(VARIANT_BOOL* cancel) {
  VARIANT reference;
  ::VariantInit(&reference);
  reference.vt = VT_BYREF | VT_BOOL;
  reference.pboolVal = cancel;
  return reference;
}

}  // namespace

std::unique_ptr<BrowserHost> MakeScriptedBrowserHost() {
  return std::make_unique<ScriptedBrowserHost>();
}

// The page only stores the reference to this object here. Both addresses are read once, so a later
// change of the environment does not reach this host.
ScriptedBrowserHost::ScriptedBrowserHost()
    : m_page(*this, suite::PublisherAddresses::FromEnvironment().LauncherPageBase(),
             suite::PublisherAddresses::FromEnvironment().LoginPage()) {}

ScriptedBrowserHost::~ScriptedBrowserHost() {
  Close();
}

bool ScriptedBrowserHost::Create(platform::WindowHandle parent, BrowserSite& site,
                                 const BrowserSettings& settings) {
  // Lets Create be called again on a host that is already set up, or after a Create that failed
  // halfway.
  Close();
  // The stand-in holds the system's control for the hosting: both live in this thread's OLE.
  m_oleStarted = SUCCEEDED(::OleInitialize(nullptr));
  m_control = std::make_unique<testing::StandInControl>();
  // The callbacks capture this object and must be in place before the host's Create, which is
  // given the control maker to work with.
  m_control->navigated = [this](const std::u16string& url) { BeginLoad(url); };
  m_host.SetControlMaker([this](IUnknown** control) { return m_control->Make(control); });
  m_host.SetScriptRunner([this](const std::u16string& script) -> long {
    m_page.Run(script);
    return S_OK;
  });
  if (!m_host.Create(parent, site, settings))
    return false;
  m_timers = std::make_unique<PageTimers>();
  // The view is built on the host's window, so it can only follow a successful Create of the host.
  m_view = std::make_unique<PageViewWindow>(platform::ToNativeWindow(m_host.HostWindow()));
  m_view->Show(m_page.View());
  return true;
}

void ScriptedBrowserHost::Navigate(const std::u16string& url) {
  m_host.Navigate(url);
}

// The host's own rules decide whether the call runs: only in a loaded document of the publisher's.
bool ScriptedBrowserHost::RunScript(const std::u16string& script,
                                    const std::function<void(uint64_t call)>& begun) {
  return m_control && m_host.RunScript(script, begun);
}

// May be called repeatedly, as the destructor and Create do. The view goes before the host whose
// window it was built on, and OLE ends last, once, and only if OleInitialize succeeded here.
void ScriptedBrowserHost::Close() {
  m_view.reset();
  m_timers.reset();
  m_host.Close();
  m_control.reset();
  m_shown.clear();
  if (m_oleStarted) {
    ::OleUninitialize();
    m_oleStarted = false;
  }
}

void ScriptedBrowserHost::Send(const std::u16string& command) {
  IDocHostUIHandler* handler = m_host.UiHandler();
  IDispatch* external = nullptr;
  if (handler == nullptr || FAILED(handler->GetExternal(&external)) || external == nullptr)
    return;
  IDispatchEx* extended = nullptr;
  if (FAILED(external->QueryInterface(__uuidof(IDispatchEx), reinterpret_cast<void**>(&extended))))
    return;
  // window.external.user(text), as the script engine calls it: by the name's id, naming the
  // top document that calls.
  Variant name(std::u16string_view(u"user"));
  DISPID id = DISPID_UNKNOWN;
  if (SUCCEEDED(extended->GetDispID(name.value.bstrVal, fdexNameCaseSensitive, &id))) {
    Variant text(command);
    DISPPARAMS parameters{&text.value, nullptr, 1, 0};
    Variant result;
    // The caller object presents the loaded top document's address as the origin of the call, so
    // m_shown has to be current before the page sends anything.
    testing::StandInCaller caller(testing::StandInCaller::Window::Top,
                                  reinterpret_cast<const wchar_t*>(m_shown.c_str()));
    extended->InvokeEx(id, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, &result.value,
                       nullptr, &caller);
  }
  extended->Release();
}

// Without timers, before Create or after Close, the action is dropped.
void ScriptedBrowserHost::Later(uint32_t delayMs, std::function<void()> action) {
  if (m_timers)
    m_timers->After(delayMs, std::move(action));
}

void ScriptedBrowserHost::GoTo(const std::u16string& address) {
  // The browser leaves the document once its script has returned.
  Later(0, [this, address] { BeginLoad(address); });
}

SiteAnswer ScriptedBrowserHost::Request(const std::string& method, const std::string& url,
                                        const std::string& formBody) {
  return m_requests.Exchange(method, url, formBody);
}

// Asks about the top-level window, so hiding the launcher counts as hidden even though the host's
// own window has not changed.
bool ScriptedBrowserHost::IsShown() const {
  const HWND host = platform::ToNativeWindow(m_host.HostWindow());
  return host != nullptr && ::IsWindowVisible(::GetAncestor(host, GA_ROOT)) != FALSE;
}

void ScriptedBrowserHost::Show(const PageView& view) {
  if (m_view)
    m_view->Show(view);
}

void ScriptedBrowserHost::BeginLoad(const std::u16string& url) {
  if (!m_control || !m_timers)
    return;
  // Numbers the loads so that only the newest finishes. If the event below makes its receiver
  // start load 6 while load 5 is still here, 5 is queued afterwards but finds 6 in m_navigation
  // and does nothing.
  const uint64_t navigation = ++m_navigation;
  m_control->busy = VARIANT_TRUE;
  // The old document's timers end with it.
  m_timers->Clear();
  Variant top(m_control->Browser());
  Variant address(url);
  // The suffix selects the constructor for long; a plain 0 would fit a null object pointer equally
  // well.
  Variant flags(0L);
  Variant none;
  VARIANT_BOOL cancel = VARIANT_FALSE;
  Fire(DISPID_BEFORENAVIGATE2, {top.value, address.Reference(), flags.Reference(), none.value,
                                none.value, none.value, CancelOf(&cancel)});
  m_timers->After(0, [this, navigation, url] {
    if (navigation == m_navigation)
      FinishLoad(url);
  });
}

void ScriptedBrowserHost::FinishLoad(const std::u16string& url) {
  std::u16string loaded = url;
  if (url != BLANK_PAGE) {
    const SiteAnswer answer = m_requests.Exchange("GET", platform::Utf16ToUtf8(url), "");
    // A failed load still completes, but as the blank page. An answer of 503 raises the error
    // event with 503, then both completion events carry about:blank and no page script starts;
    // status 0 is reported as NavigationFailure::Other.
    if (answer.status == 0 || answer.status >= 400) {
      const long status =
          answer.status != 0 ? answer.status : NavigationFailureStatus(NavigationFailure::Other);
      Variant top(m_control->Browser());
      Variant address(url);
      Variant target;
      Variant code(status);
      VARIANT_BOOL cancel = VARIANT_FALSE;
      Fire(DISPID_NAVIGATEERROR, {top.value, address.Reference(), target.Reference(),
                                  code.Reference(), CancelOf(&cancel)});
      // The receiver of an event may have closed this host, which leaves no control to go on with.
      if (!m_control)
        return;
      loaded = BLANK_PAGE;
    }
  }
  Variant top(m_control->Browser());
  Variant address(loaded);
  Fire(DISPID_NAVIGATECOMPLETE2, {top.value, address.Reference()});
  // Set before the page starts, because the commands it sends while loading name this address as
  // their caller.
  m_shown = loaded;
  // The document's script runs while it loads; the program's calls wait for its end.
  if (loaded != BLANK_PAGE)
    m_page.Loaded(platform::Utf16ToUtf8(loaded));
  if (!m_control)
    return;
  // Cleared before the completion event, so that a receiver asking the control finds it idle.
  m_control->busy = VARIANT_FALSE;
  Fire(DISPID_DOCUMENTCOMPLETE, {top.value, address.Reference()});
}

void ScriptedBrowserHost::Fire(long dispatchId, std::vector<VARIANT> arguments) {
  IDispatch* sink = m_host.EventSink();
  if (sink == nullptr)
    return;
  // Handed on last first, as the control does.
  std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
  DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  sink->Invoke(dispatchId, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, nullptr,
               nullptr, nullptr);
}

}  // namespace orvyn::launcher
