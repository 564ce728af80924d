#include "platform/ui/win32_api.h"

#include <exdisp.h>
#include <exdispid.h>
#include <mshtmhst.h>
#include <mshtml.h>
#include <oleidl.h>
#include <urlmon.h>

#include "launcher/browser/web_browser_host_win.h"

#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "launcher/browser/bridge_rules.h"
#include "platform/core/utf8_wide_win.h"
#include "platform/ui/hwnd.h"

namespace orvyn::launcher {
namespace {

constexpr const wchar_t* HOST_CLASS = L"OrvynBrowserHost";
constexpr const wchar_t* HOST_STYLE_SHEET = L"BODY {background-color:#000000}";
constexpr const wchar_t* HOST_NAMESPACE = L"IE;MyTags;MyTags2='orvyn.launcher'";
// The longest argument text a page call hands on, as the joining buffer holds it.
constexpr size_t PAGE_ARGUMENT_CHARS = 1023;
constexpr long NAVIGATION_NO_HISTORY = 2;

std::u16string FromBstr(BSTR text) {
  if (text == nullptr)
    return {};
  return std::u16string(reinterpret_cast<const char16_t*>(text), ::SysStringLen(text));
}

// A BSTR owned for one call.
class Bstr {
 public:
  explicit Bstr(std::u16string_view text)
      : m_text(::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                   static_cast<UINT>(text.size()))) {}
  ~Bstr() { ::SysFreeString(m_text); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return m_text; }

 private:
  BSTR m_text;
};

// A COM pointer released with its owner.
template <typename Interface>
class Held {
 public:
  Held() = default;
  ~Held() { Reset(); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  Interface* get() const { return m_pointer; }
  Interface** Out() {
    Reset();
    return &m_pointer;
  }
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }
  Interface* operator->() const { return m_pointer; }
  explicit operator bool() const { return m_pointer != nullptr; }
  void Reset() {
    if (m_pointer != nullptr)
      m_pointer->Release();
    m_pointer = nullptr;
  }

 private:
  Interface* m_pointer = nullptr;
};

// Whether two interface pointers are the same object.
bool SameObject(IUnknown* a, IUnknown* b) {
  if (a == nullptr || b == nullptr)
    return false;
  Held<IUnknown> first;
  Held<IUnknown> second;
  if (FAILED(a->QueryInterface(IID_IUnknown, first.OutVoid())) ||
      FAILED(b->QueryInterface(IID_IUnknown, second.OutVoid()))) {
    return false;
  }
  return first.get() == second.get();
}

// The text of a by-value or by-reference argument.
std::u16string ArgumentText(const VARIANT& argument) {
  VARIANT text;
  ::VariantInit(&text);
  std::u16string out;
  if (SUCCEEDED(::VariantChangeType(&text, const_cast<VARIANT*>(&argument), 0, VT_BSTR)))
    out = FromBstr(text.bstrVal);
  ::VariantClear(&text);
  if (out.size() > PAGE_ARGUMENT_CHARS)
    out.resize(PAGE_ARGUMENT_CHARS);
  return out;
}

// The event argument at a position of the call's own order (rgvarg holds them last first).
const VARIANT* EventArgument(const DISPPARAMS* parameters, UINT position, UINT count) {
  if (parameters == nullptr || parameters->cArgs != count || position >= count)
    return nullptr;
  return &parameters->rgvarg[count - 1 - position];
}

void SetCancel(const VARIANT* cancel) {
  if (cancel != nullptr && cancel->vt == (VT_BYREF | VT_BOOL) && cancel->pboolVal != nullptr)
    *cancel->pboolVal = VARIANT_TRUE;
}

IUnknown* EventObject(const VARIANT* argument) {
  if (argument == nullptr)
    return nullptr;
  if (argument->vt == VT_DISPATCH || argument->vt == VT_UNKNOWN)
    return argument->punkVal;
  return nullptr;
}

void EnsureHostClass() {
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = HOST_CLASS;
    return ::RegisterClassExW(&windowClass) != 0;
  }();
  (void)registered;
}

}  // namespace

// One object behind every face the control sees. The faces are not reference counted: they live
// as long as the engine, which outlives the control's hold on them (Close lets the control go
// first).
struct WebBrowserHost::Engine {
  Engine(WebBrowserHost& owner, BrowserSite& site, const BrowserSettings& settings)
      : host(owner), site(site), settings(settings) {}

  HRESULT Query(REFIID riid, void** out);

  // A face of the engine: its identity and its lifetime are the engine's.
  template <class Interface>
  struct Face : Interface {
    Engine* engine = nullptr;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
      return engine->Query(riid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
  };

  struct ClientSite final : Face<IOleClientSite> {
    HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override {
      if (container != nullptr)
        *container = nullptr;
      return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }
  };

  struct InPlaceFrame final : Face<IOleInPlaceFrame> {
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
      if (window == nullptr)
        return E_POINTER;
      *window = engine->parent;
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(WINBOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override {
      return INPLACE_E_NOTOOLSPACE;
    }
    HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override {
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }
  };

  struct InPlaceSite final : Face<IOleInPlaceSite> {
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
      if (window == nullptr)
        return E_POINTER;
      *window = engine->hostWindow;
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(WINBOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc,
                                               LPRECT position, LPRECT clip,
                                               LPOLEINPLACEFRAMEINFO info) override {
      if (frame == nullptr || doc == nullptr || position == nullptr || clip == nullptr ||
          info == nullptr) {
        return E_POINTER;
      }
      *frame = &engine->frame;
      *doc = nullptr;
      ::GetClientRect(engine->hostWindow, position);
      *clip = *position;
      info->fMDIApp = FALSE;
      info->hwndFrame = engine->parent;
      info->haccel = nullptr;
      info->cAccelEntries = 0;
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }
  };

  struct UiHandler final : Face<IDocHostUIHandler> {
    HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD id, POINT*, IUnknown*, IDispatch*) override {
      // S_FALSE lets the control show its own menu: only over an edit field.
      return ShowsContextMenu(id == CONTEXT_MENU_CONTROL) ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetHostInfo(DOCHOSTUIINFO* info) override {
      if (info == nullptr)
        return E_POINTER;
      info->cbSize = sizeof(DOCHOSTUIINFO);
      info->dwFlags = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO;
      info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
      info->pchHostCss = TaskCopy(HOST_STYLE_SHEET);
      info->pchHostNS = TaskCopy(HOST_NAMESPACE);
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*,
                                     IOleInPlaceFrame*, IOleInPlaceUIWindow*) override {
      return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE HideUI() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UpdateUI() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnableModeless(WINBOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnDocWindowActivate(WINBOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(WINBOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, WINBOOL) override {
      return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG message, const GUID*, DWORD) override {
      if (message == nullptr || message->message != platform::WM_KEYDOWN)
        return E_NOTIMPL;
      const auto key = static_cast<unsigned>(message->wParam);
      const bool control = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
      const bool alt = (::GetKeyState(VK_MENU) & 0x8000) != 0;
      return IsSwallowedKey(key == VK_F5 ? KEY_SYMBOL_F5 : key, control, alt) ? S_OK : E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetOptionKeyPath(LPOLESTR* key, DWORD) override {
      if (key != nullptr)
        *key = nullptr;
      return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget*, IDropTarget**) override {
      return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetExternal(IDispatch** external) override {
      if (external == nullptr)
        return E_POINTER;
      *external = &engine->external;
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD, LPWSTR, LPWSTR* translated) override {
      if (translated != nullptr)
        *translated = nullptr;
      return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE FilterDataObject(IDataObject*, IDataObject** result) override {
      if (result != nullptr)
        *result = nullptr;
      return E_NOTIMPL;
    }

    static LPWSTR TaskCopy(const wchar_t* text) {
      const size_t length = std::wcslen(text);
      auto* copy = static_cast<LPWSTR>(::CoTaskMemAlloc((length + 1) * sizeof(wchar_t)));
      if (copy != nullptr)
        std::wmemcpy(copy, text, length + 1);
      return copy;
    }
  };

  // The page's window.external: one method, user.
  struct External final : Face<IDispatch> {
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
      if (count != nullptr)
        *count = 0;
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
      if (names == nullptr || ids == nullptr)
        return E_POINTER;
      for (UINT i = 0; i < count; ++i) {
        if (names[i] == nullptr ||
            std::u16string_view(reinterpret_cast<const char16_t*>(names[i])) != PAGE_CALL_NAME) {
          return E_NOTIMPL;
        }
        ids[i] = PAGE_CALL_DISPID;
      }
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters,
                                     VARIANT*, EXCEPINFO*, UINT*) override {
      if (id != PAGE_CALL_DISPID)
        return E_NOTIMPL;
      // Only the publisher's documents speak to the program.
      if (!engine->IsPublisherShown())
        return E_ACCESSDENIED;
      std::vector<std::u16string> arguments;
      const UINT count = parameters != nullptr ? parameters->cArgs : 0;
      // The script engine hands them last first; the joining takes them in the call's order.
      for (UINT i = 0; i < count; ++i)
        arguments.push_back(ArgumentText(parameters->rgvarg[count - 1 - i]));
      engine->site.OnPageCommand(JoinPageArguments(arguments));
      return S_OK;
    }
  };

  // The control's DWebBrowserEvents2.
  struct EventSink final : Face<IDispatch> {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
      if (out == nullptr)
        return E_POINTER;
      if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2) {
        *out = this;
        return S_OK;
      }
      *out = nullptr;
      return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
      if (count != nullptr)
        *count = 0;
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
      return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters,
                                     VARIANT*, EXCEPINFO*, UINT*) override {
      engine->OnEvent(id, parameters);
      return S_OK;
    }
  };

  bool IsTopDocument(IUnknown* object) const { return SameObject(object, browser.get()); }

  bool IsPublisherShown() const {
    const std::lock_guard<std::mutex> lock(shownMutex);
    return IsPublisherDocument(shownUrl, settings.allowedOrigins);
  }

  void SetShown(const std::string& url) {
    const std::lock_guard<std::mutex> lock(shownMutex);
    shownUrl = url;
  }

  void OnEvent(DISPID id, const DISPPARAMS* parameters) {
    switch (id) {
      case DISPID_BEFORENAVIGATE2: {
        // (frame, url, flags, target, post data, headers, cancel)
        const VARIANT* frame = EventArgument(parameters, 0, 7);
        const VARIANT* flags = EventArgument(parameters, 2, 7);
        if (flags != nullptr && flags->vt == (VT_BYREF | VT_VARIANT) && flags->pvarVal != nullptr &&
            flags->pvarVal->vt == VT_I4) {
          flags->pvarVal->lVal |= NAVIGATION_NO_HISTORY;
        }
        if (IsTopDocument(EventObject(frame))) {
          // Nothing may call or be called until the new document is complete.
          SetShown({});
          host.m_busy = true;
        }
        break;
      }
      case DISPID_NEWWINDOW2:
        // (new window, cancel)
        SetCancel(EventArgument(parameters, 1, 2));
        break;
      case DISPID_NEWWINDOW3:
        // (new window, cancel, flags, context, url)
        SetCancel(EventArgument(parameters, 1, 5));
        break;
      case DISPID_DOCUMENTCOMPLETE: {
        // (frame, url)
        const VARIANT* frame = EventArgument(parameters, 0, 2);
        const VARIANT* url = EventArgument(parameters, 1, 2);
        ++host.m_documentCompleteCount;
        if (IsTopDocument(EventObject(frame))) {
          SetShown(url != nullptr ? platform::Utf16ToUtf8(ArgumentText(*url)) : std::string());
          host.m_busy = false;
        }
        break;
      }
      case DISPID_NAVIGATEERROR: {
        // (frame, url, target, status, cancel)
        const VARIANT* frame = EventArgument(parameters, 0, 5);
        const VARIANT* url = EventArgument(parameters, 1, 5);
        const VARIANT* status = EventArgument(parameters, 3, 5);
        if (!IsTopDocument(EventObject(frame)) || url == nullptr)
          break;
        int32_t code = 0;
        if (status != nullptr) {
          VARIANT number;
          ::VariantInit(&number);
          if (SUCCEEDED(::VariantChangeType(&number, const_cast<VARIANT*>(status), 0, VT_I4)))
            code = number.lVal;
          ::VariantClear(&number);
        }
        host.m_busy = false;
        site.OnNavigateError(ArgumentText(*url), code);
        break;
      }
      default:
        break;
    }
  }

  WebBrowserHost& host;
  BrowserSite& site;
  BrowserSettings settings;
  HWND parent = nullptr;
  HWND hostWindow = nullptr;
  bool oleStarted = false;
  ClientSite clientSite;
  InPlaceSite inPlaceSite;
  InPlaceFrame frame;
  UiHandler uiHandler;
  External external;
  EventSink eventSink;
  Held<IWebBrowser2> browser;
  Held<IOleObject> control;
  Held<IConnectionPoint> events;
  DWORD eventCookie = 0;
  mutable std::mutex shownMutex;
  std::string shownUrl;
};

HRESULT WebBrowserHost::Engine::Query(REFIID riid, void** out) {
  if (out == nullptr)
    return E_POINTER;
  if (riid == IID_IOleClientSite || riid == IID_IUnknown)
    *out = static_cast<IOleClientSite*>(&clientSite);
  else if (riid == IID_IOleInPlaceSite || riid == IID_IOleWindow)
    *out = static_cast<IOleInPlaceSite*>(&inPlaceSite);
  else if (riid == IID_IDocHostUIHandler)
    *out = static_cast<IDocHostUIHandler*>(&uiHandler);
  else if (riid == IID_IDispatch)
    *out = static_cast<IDispatch*>(&external);
  else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  return S_OK;
}

WebBrowserHost::WebBrowserHost() = default;

WebBrowserHost::~WebBrowserHost() {
  Close();
}

bool WebBrowserHost::Create(platform::WindowHandle parent, BrowserSite& site,
                            const BrowserSettings& settings) {
  Close();
  auto engine = std::make_unique<Engine>(*this, site, settings);
  engine->clientSite.engine = engine.get();
  engine->inPlaceSite.engine = engine.get();
  engine->frame.engine = engine.get();
  engine->uiHandler.engine = engine.get();
  engine->external.engine = engine.get();
  engine->eventSink.engine = engine.get();
  engine->parent = platform::ToNativeWindow(parent);

  // The control is an OLE object of this thread.
  const HRESULT ole = ::OleInitialize(nullptr);
  if (FAILED(ole)) {
    foundation::ErrorCodeStack::Push(ERR_BROWSER_HOST_INIT);
    return false;
  }
  engine->oleStarted = true;
  m_engine = std::move(engine);
  Engine& made = *m_engine;

  EnsureHostClass();
  made.hostWindow = ::CreateWindowExW(0, HOST_CLASS, L"",
                                      platform::WS_CHILD | platform::WS_VISIBLE | WS_CLIPCHILDREN,
                                      BROWSER_X, BROWSER_Y, BROWSER_WIDTH, BROWSER_HEIGHT,
                                      made.parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (made.hostWindow == nullptr) {
    Close();
    foundation::ErrorCodeStack::Push(ERR_BROWSER_HOST_WINDOW);
    return false;
  }
  m_hostWindow = platform::FromNativeWindow(made.hostWindow);

  if (FAILED(::CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                made.control.OutVoid())) ||
      FAILED(made.control->QueryInterface(IID_IWebBrowser2, made.browser.OutVoid())) ||
      FAILED(made.control->SetClientSite(&made.clientSite))) {
    Close();
    foundation::ErrorCodeStack::Push(ERR_BROWSER_CONTROL);
    return false;
  }
  RECT area{0, 0, BROWSER_WIDTH, BROWSER_HEIGHT};
  made.control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &made.clientSite, 0, made.hostWindow,
                       &area);

  Held<IConnectionPointContainer> points;
  if (FAILED(made.browser->QueryInterface(IID_IConnectionPointContainer, points.OutVoid())) ||
      FAILED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, made.events.Out())) ||
      FAILED(made.events->Advise(&made.eventSink, &made.eventCookie))) {
    made.events.Reset();
    Close();
    foundation::ErrorCodeStack::Push(ERR_BROWSER_EVENTS);
    return false;
  }
  if (FAILED(made.browser->put_RegisterAsDropTarget(VARIANT_FALSE))) {
    Close();
    foundation::ErrorCodeStack::Push(ERR_BROWSER_DROP_TARGET);
    return false;
  }
  made.browser->put_Silent(VARIANT_TRUE);
  if (!settings.userAgent.empty()) {
    std::string agent = settings.userAgent;
    ::UrlMkSetSessionOption(URLMON_OPTION_USERAGENT, agent.data(), static_cast<DWORD>(agent.size()),
                            0);
  }
  ::CoInternetSetFeatureEnabled(FEATURE_DISABLE_NAVIGATION_SOUNDS, SET_FEATURE_ON_PROCESS, TRUE);
  return true;
}

void WebBrowserHost::Navigate(const std::u16string& url) {
  if (!m_engine || !m_engine->browser)
    return;
  VARIANT address;
  ::VariantInit(&address);
  address.vt = VT_BSTR;
  address.bstrVal = ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(url.data()),
                                        static_cast<UINT>(url.size()));
  if (address.bstrVal == nullptr)
    return;
  VARIANT empty;
  ::VariantInit(&empty);
  m_busy = true;
  m_engine->browser->Navigate2(&address, &empty, &empty, &empty, &empty);
  ::VariantClear(&address);
}

bool WebBrowserHost::RunScript(const std::u16string& script) {
  if (!m_engine || !m_engine->browser || m_busy.load() || !m_engine->IsPublisherShown())
    return false;
  Held<IDispatch> document;
  Held<IHTMLDocument2> html;
  Held<IHTMLWindow2> window;
  if (FAILED(m_engine->browser->get_Document(document.Out())) || !document ||
      FAILED(document->QueryInterface(IID_IHTMLDocument2, html.OutVoid())) ||
      FAILED(html->get_parentWindow(window.Out())) || !window) {
    return false;
  }
  const Bstr code(script);
  const Bstr language(u"JavaScript");
  VARIANT result;
  ::VariantInit(&result);
  // The page's answer is its own business: the call only has to run.
  const HRESULT ran = window->execScript(code.get(), language.get(), &result);
  ::VariantClear(&result);
  return SUCCEEDED(ran);
}

void WebBrowserHost::Close() {
  if (!m_engine)
    return;
  Engine& made = *m_engine;
  if (made.events) {
    made.events->Unadvise(made.eventCookie);
    made.events.Reset();
  }
  if (made.browser)
    made.browser->Stop();
  if (made.control) {
    Held<IOleInPlaceObject> inPlace;
    if (SUCCEEDED(made.control->QueryInterface(IID_IOleInPlaceObject, inPlace.OutVoid())))
      inPlace->InPlaceDeactivate();
    made.control->Close(OLECLOSE_NOSAVE);
    made.control->SetClientSite(nullptr);
  }
  made.browser.Reset();
  made.control.Reset();
  if (made.hostWindow != nullptr && ::IsWindow(made.hostWindow))
    ::DestroyWindow(made.hostWindow);
  const bool oleStarted = made.oleStarted;
  m_engine.reset();
  if (oleStarted)
    ::OleUninitialize();
  m_hostWindow = platform::NULL_WINDOW;
  m_busy = false;
}

IDocHostUIHandler* WebBrowserHost::UiHandler() const {
  return m_engine ? &m_engine->uiHandler : nullptr;
}

IDispatch* WebBrowserHost::EventSink() const {
  return m_engine ? &m_engine->eventSink : nullptr;
}

IDispatch* WebBrowserHost::Control() const {
  return m_engine ? m_engine->browser.get() : nullptr;
}

}  // namespace orvyn::launcher
