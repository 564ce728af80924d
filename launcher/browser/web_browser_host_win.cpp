/*
 * Hosts the Windows web browser control in a child window and carries messages between its page
 * and the program's BrowserSite. Create builds an Engine whose small COM objects answer the
 * control's questions about its site, frame, menus, keys and scripting object, then subscribes the
 * event sink. Page calls come in through External and program scripts go out through RunScript.
 * Both are checked against the allowed origins, and a shared call number tells the site which
 * script a page message followed. COM work belongs to the thread that ran Create, while other
 * threads read a stored busy flag. Close takes everything down in a fixed order and also runs
 * before each new Create and on destruction.
 */
#include "platform/ui/win32_api.h"

#include <dispex.h>
#include <exdisp.h>
#include <exdispid.h>
#include <mshtmhst.h>
#include <mshtml.h>
#include <oleidl.h>
#include <servprov.h>
#include <urlmon.h>

#include "launcher/browser/web_browser_host_win.h"

#include <cwchar>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "launcher/browser/bridge_rules.h"
#include "platform/core/com_ref_win.h"
#include "platform/core/utf8_wide_win.h"
#include "platform/ui/hwnd.h"

namespace orvyn::launcher {
namespace {

constexpr const wchar_t* HOST_CLASS = L"OrvynBrowserHost";
constexpr const wchar_t* HOST_STYLE_SHEET = L"BODY {background-color:#000000}";
constexpr const wchar_t* HOST_NAMESPACE = L"IE;MyTags;MyTags2='orvyn.launcher'";
// The longest argument text a page call hands on, as the joining buffer holds it.
constexpr size_t PAGE_ARGUMENT_CHARS = 1023;
// Added to the flags of a navigation before it starts, so that the page leaves no entry in the
// control's history.
constexpr long NAVIGATION_NO_HISTORY = 2;

std::u16string FromBstr(BSTR text) {
  // A null BSTR is by convention an empty string. The length comes from the BSTR's own prefix, not
  // from a search for a terminator, so text with embedded zero characters is kept whole.
  if (text == nullptr)
    return {};
  return std::u16string(reinterpret_cast<const char16_t*>(text), ::SysStringLen(text));
}

// A BSTR owned for one call.
class Bstr {
 public:
  // SysAllocStringLen gives null when memory runs out, and a null BSTR reads as empty text. The
  // text need not end in a zero, since its size is passed along.
  explicit Bstr(std::u16string_view text)
      : m_text(::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                   static_cast<UINT>(text.size()))) {}
  ~Bstr() { ::SysFreeString(m_text); }
  // Not copyable: two owners would free the same string twice.
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return m_text; }

 private:
  BSTR m_text;
};

using platform::ComRef;

// Whether two interface pointers are the same object.
bool SameObject(IUnknown* a, IUnknown* b) {
  if (a == nullptr || b == nullptr)
    return false;
  // One COM object may hand out different pointers for its different interfaces, so comparing a
  // and b directly could miss a match. COM only promises that asking for IUnknown gives the same
  // pointer each time, hence the two queries before the comparison.
  ComRef<IUnknown> first;
  ComRef<IUnknown> second;
  if (FAILED(a->QueryInterface(IID_IUnknown, first.OutVoid())) ||
      FAILED(b->QueryInterface(IID_IUnknown, second.OutVoid()))) {
    return false;
  }
  return first.Get() == second.Get();
}

// The text of a by-value or by-reference argument.
std::u16string ArgumentText(const VARIANT& argument) {
  VARIANT text;
  ::VariantInit(&text);
  std::u16string out;
  // The conversion follows by-reference values and turns numbers and the like into text, so a page
  // argument of 12 arrives as "12". A value that can't be converted leaves the result empty
  // instead of failing the call. The source is not changed, which makes the const_cast acceptable.
  if (SUCCEEDED(::VariantChangeType(&text, const_cast<VARIANT*>(&argument), 0, VT_BSTR)))
    out = FromBstr(text.bstrVal);
  ::VariantClear(&text);
  // Longer text is cut, not refused: 1500 characters become the first 1023.
  if (out.size() > PAGE_ARGUMENT_CHARS)
    out.resize(PAGE_ARGUMENT_CHARS);
  return out;
}

// The event argument at a position of the call's own order (rgvarg holds them last first).
const VARIANT* EventArgument(const DISPPARAMS* parameters, UINT position, UINT count) {
  // The count must match exactly, because positions have a meaning only for the expected
  // signature; any other call gives null. For position 2 of 7 the index is 7 - 1 - 2 = 4, and for
  // position 0 of 2 it is 1.
  if (parameters == nullptr || parameters->cArgs != count || position >= count)
    return nullptr;
  return &parameters->rgvarg[count - 1 - position];
}

// Takes null and unexpected types without effect, so callers can pass the result of EventArgument
// straight in. The control reads the flag back through the pointer once the event handler returns.
void SetCancel(const VARIANT* cancel) {
  if (cancel != nullptr && cancel->vt == (VT_BYREF | VT_BOOL) && cancel->pboolVal != nullptr)
    *cancel->pboolVal = VARIANT_TRUE;
}

// A property of a scripting object read by its name; false when the object has no such property
// or will not give it.
bool ReadProperty(IDispatch* object, const wchar_t* name, VARIANT* value) {
  if (object == nullptr)
    return false;
  // GetIDsOfNames takes a pointer to writable characters, so the constant name is copied first.
  std::wstring text(name);
  LPOLESTR names[] = {text.data()};
  DISPID id = DISPID_UNKNOWN;
  if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
    return false;
  // A property read still needs a parameter block, here one with no arguments. On success the
  // caller owns what lands in value and must clear it.
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  return SUCCEEDED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                                  value, nullptr, nullptr));
}

// A scripting object's property that holds an object; empty when it holds none.
void ReadObjectProperty(IDispatch* object, const wchar_t* name, IDispatch** out) {
  *out = nullptr;
  VARIANT value;
  ::VariantInit(&value);
  // The reference is added before the variant is cleared, since clearing drops the variant's own
  // reference and could destroy the object. The caller releases what it gets in out.
  if (ReadProperty(object, name, &value) && value.vt == VT_DISPATCH && value.pdispVal != nullptr) {
    *out = value.pdispVal;
    (*out)->AddRef();
  }
  ::VariantClear(&value);
}

// The address of the document in the window that made a scripting call, when that window is a
// top window: empty for a frame's window, one that will not say, or no caller at all. The window
// comes from the caller's services; a frame's window names the element that holds it
// (frameElement), a top window none, and a frame of another origin will not even answer.
std::string TopCallerAddress(IServiceProvider* caller) {
  if (caller == nullptr)
    return {};
  IDispatch* window = nullptr;
  if (FAILED(caller->QueryService(SID_SHTMLWindow, IID_IDispatch,
                                  reinterpret_cast<void**>(&window))) ||
      window == nullptr) {
    return {};
  }
  std::string address;
  VARIANT frame;
  ::VariantInit(&frame);
  // The read itself must succeed: a window that refuses to answer counts as a frame, not as a top
  // window. An empty, null or null-object value all mean that no element holds the window.
  const bool topWindow = ReadProperty(window, L"frameElement", &frame) &&
                         (frame.vt == VT_EMPTY || frame.vt == VT_NULL ||
                          (frame.vt == VT_DISPATCH && frame.pdispVal == nullptr));
  ::VariantClear(&frame);
  if (topWindow) {
    // The address is read from the calling window's document and not from the engine's shown
    // address, so it belongs to the page that really made the call.
    IDispatch* document = nullptr;
    ReadObjectProperty(window, L"document", &document);
    VARIANT url;
    ::VariantInit(&url);
    if (document != nullptr && ReadProperty(document, L"URL", &url) && url.vt == VT_BSTR)
      address = platform::Utf16ToUtf8(FromBstr(url.bstrVal));
    ::VariantClear(&url);
    if (document != nullptr)
      document->Release();
  }
  window->Release();
  return address;
}

// Borrows the pointer without adding a reference, so it is good only while the event's arguments
// live. Reading punkVal for a VT_DISPATCH value works because IDispatch derives from IUnknown and
// both share the variant's storage.
IUnknown* EventObject(const VARIANT* argument) {
  if (argument == nullptr)
    return nullptr;
  if (argument->vt == VT_DISPATCH || argument->vt == VT_UNKNOWN)
    return argument->punkVal;
  return nullptr;
}

// The static initializer runs once per process, however many hosts are created. The result is not
// reported here: without the class, CreateWindowExW fails and Create returns its window error.
void EnsureHostClass() {
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    // Paints the window black until the control covers it, the same colour the host style sheet
    // gives the page body.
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
  // The host and the site are held by reference and must outlive the engine, while the settings
  // are copied, so the caller's may go away after Create.
  Engine(WebBrowserHost& owner, BrowserSite& site, const BrowserSettings& settings)
      : host(owner), site(site), settings(settings) {}

  HRESULT Query(REFIID riid, void** out);

  // A face of the engine: its identity and its lifetime are the engine's.
  template <class Interface>
  struct Face : Interface {
    // Null until Create fills it in, which must happen before the control is given any face.
    Engine* engine = nullptr;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
      return engine->Query(riid, out);
    }
    // Constant counts mean that pointers to faces can be handed out without AddRef, as GetExternal
    // and GetWindowContext do, and that a Release from the control destroys nothing.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
  };

  struct ClientSite final : Face<IOleClientSite> {
    HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    // The out pointer is cleared before failing, as COM expects, so a caller that looks at it
    // finds null and not a stale value.
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override {
      if (container != nullptr)
        *container = nullptr;
      return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }
  };

  // Stands for the surrounding program window. It offers no tool space and accepts menu and status
  // requests without acting on them, so the control has no place to put interface parts of its own
  // outside its area.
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
    // S_FALSE tells the control that the frame did not use the key.
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }
  };

  struct InPlaceSite final : Face<IOleInPlaceSite> {
    // Gives the child window the control lives in, unlike the frame's GetWindow, which gives the
    // program's parent window. Mixing them up would place the control against the wrong client
    // area.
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
      // The five pointers are checked together before anything is written, so a failed call leaves
      // no half-filled answer.
      if (frame == nullptr || doc == nullptr || position == nullptr || clip == nullptr ||
          info == nullptr) {
        return E_POINTER;
      }
      *frame = &engine->frame;
      *doc = nullptr;
      ::GetClientRect(engine->hostWindow, position);
      *clip = *position;
      // No accelerator table is offered: the program's keys reach the control through
      // WebBrowserHost::TranslateAccelerator instead.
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
      // Drops the sunken border and the scroll bars, so the page fills the host window's full
      // area.
      info->dwFlags = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO;
      info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
      // The control takes ownership of both strings and frees them with the COM task allocator, so
      // they must be fresh copies and not the constants themselves. A failed copy gives null,
      // which means no style sheet or namespace.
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
    // S_OK tells the control that the host has dealt with the key, so the page does not act on it.
    // Any other answer leaves the key to the control's normal handling, which is also what happens
    // to messages other than a key press.
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG message, const GUID*, DWORD) override {
      if (message == nullptr || message->message != platform::WM_KEYDOWN)
        return E_NOTIMPL;
      const auto key = static_cast<unsigned>(message->wParam);
      // GetKeyState sets the high bit, 0x8000, while a key is held. The low bit is a toggle state
      // and must be masked out.
      const bool control = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
      const bool alt = (::GetKeyState(VK_MENU) & 0x8000) != 0;
      return IsSwallowedVirtualKey(key, control, alt) ? S_OK : E_NOTIMPL;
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
      // One extra character makes room for the terminator, which wmemcpy copies along with the
      // text.
      auto* copy = static_cast<LPWSTR>(::CoTaskMemAlloc((length + 1) * sizeof(wchar_t)));
      if (copy != nullptr)
        std::wmemcpy(copy, text, length + 1);
      return copy;
    }
  };

  // The page's window.external: one method, user. Only the top document of a publisher's page is
  // heard; the script engine names the calling document through InvokeEx, so a call without a
  // caller (plain Invoke) is never heard.
  struct External final : Face<IDispatchEx> {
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
      // Each requested name must be the page call's own. The list may also hold names of arguments
      // after the method's, so a call that names its arguments fails here.
      for (UINT i = 0; i < count; ++i) {
        if (!IsPageCallName(names[i]))
          return E_NOTIMPL;
        ids[i] = PAGE_CALL_DISPID;
      }
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                     VARIANT*, EXCEPINFO*, UINT*) override {
      return Call(id, flags, parameters, nullptr);
    }
    HRESULT STDMETHODCALLTYPE GetDispID(BSTR name, DWORD, DISPID* id) override {
      if (id == nullptr)
        return E_POINTER;
      *id = DISPID_UNKNOWN;
      if (!IsPageCallName(name))
        return DISP_E_UNKNOWNNAME;
      *id = PAGE_CALL_DISPID;
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE InvokeEx(DISPID id, LCID, WORD flags, DISPPARAMS* parameters,
                                       VARIANT*, EXCEPINFO*, IServiceProvider* caller) override {
      // The one route that carries the caller's services, from which Call works out the calling
      // document. Invoke passes null and so ends without an address.
      return Call(id, flags, parameters, caller);
    }
    HRESULT STDMETHODCALLTYPE DeleteMemberByName(BSTR, DWORD) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE DeleteMemberByDispID(DISPID) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE GetMemberProperties(DISPID, DWORD, DWORD*) override {
      return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetMemberName(DISPID, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetNextDispID(DWORD, DISPID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetNameSpaceParent(IUnknown** parent) override {
      if (parent != nullptr)
        *parent = nullptr;
      return E_NOTIMPL;
    }

    // An exact comparison, so a different spelling or letter case is an unknown member.
    static bool IsPageCallName(const OLECHAR* name) {
      return name != nullptr &&
             std::u16string_view(reinterpret_cast<const char16_t*>(name)) == PAGE_CALL_NAME;
    }

    // The checks run from cheap to costly: member, kind of access, then the caller's address.
    // Arguments are converted only after all three pass, so a refused page causes no conversion of
    // its values.
    HRESULT Call(DISPID id, WORD flags, DISPPARAMS* parameters, IServiceProvider* caller) {
      if (id != PAGE_CALL_DISPID)
        return E_NOTIMPL;
      // Reading user as a value (typeof, a copy of the function) calls nothing.
      if ((flags & DISPATCH_METHOD) == 0)
        return DISP_E_MEMBERNOTFOUND;
      if (!IsPublisherDocument(TopCallerAddress(caller), engine->settings.allowedOrigins))
        return E_ACCESSDENIED;
      std::vector<std::u16string> arguments;
      const UINT count = parameters != nullptr ? parameters->cArgs : 0;
      // The script engine hands them last first; the joining takes them in the call's order.
      for (UINT i = 0; i < count; ++i)
        arguments.push_back(ArgumentText(parameters->rgvarg[count - 1 - i]));
      // The number tells the site which program script had last begun when the page spoke, with 0
      // for none in this document. Nothing of the engine is used after this call, and the page
      // gets no return value.
      engine->site.OnPageCommand(JoinPageArguments(arguments), engine->latestBegun);
      return S_OK;
    }
  };

  // The control's DWebBrowserEvents2.
  struct EventSink final : Face<IDispatch> {
    // The sink answers for itself and does not use the engine's Query. There IDispatch means
    // window.external and IUnknown the client site, so the control's events would go to the wrong
    // object.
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
      // Asked first: what the site does with an event may end the host.
      engine->AskBusy();
      // Must stay the last use of the engine here, because the site may close the host from within
      // an event.
      engine->OnEvent(id, parameters);
      return S_OK;
    }
  };

  // The control sends these events for frames too. The top document's events name the browser
  // object itself, so an identity match separates them from a frame's.
  bool IsTopDocument(IUnknown* object) const { return SameObject(object, browser.Get()); }

  HRESULT RunInDocument(const std::u16string& script) {
    ComRef<IDispatch> document;
    ComRef<IHTMLDocument2> html;
    ComRef<IHTMLWindow2> window;
    // The control may report success and still have no document, for example before the first
    // page, so the pointers are tested as well as the results.
    if (FAILED(browser->get_Document(document.Out())) || !document ||
        FAILED(document->QueryInterface(IID_IHTMLDocument2, html.OutVoid())) ||
        FAILED(html->get_parentWindow(window.Out())) || !window) {
      return E_FAIL;
    }
    const Bstr code(script);
    const Bstr language(u"JavaScript");
    VARIANT result;
    ::VariantInit(&result);
    // Reports whether the script could be run. The value it produced is thrown away.
    const HRESULT ran = window->execScript(code.get(), language.get(), &result);
    ::VariantClear(&result);
    return ran;
  }

  bool IsPublisherShown() const {
    // The mutex is not recursive, so this reads shownUrl directly; calling Shown while holding the
    // lock would deadlock.
    const std::lock_guard<std::mutex> lock(shownMutex);
    return IsPublisherDocument(shownUrl, settings.allowedOrigins);
  }

  std::string Shown() const {
    const std::lock_guard<std::mutex> lock(shownMutex);
    return shownUrl;
  }

  void SetShown(const std::string& url) {
    const std::lock_guard<std::mutex> lock(shownMutex);
    shownUrl = url;
  }

  // The control's own loading state, kept for the threads that may not ask it.
  bool AskBusy() {
    VARIANT_BOOL busy = VARIANT_TRUE;
    // Doubt counts as busy: with no control, or one that fails to answer, the result is true, so
    // RunScript holds back. Call this only on the control's thread.
    const bool answer = !browser || FAILED(browser->get_Busy(&busy)) || busy != VARIANT_FALSE;
    host.m_controlBusy = answer;
    return answer;
  }

  void OnEvent(DISPID id, const DISPPARAMS* parameters) {
    switch (id) {
      case DISPID_BEFORENAVIGATE2: {
        // (frame, url, flags, target, post data, headers, cancel)
        const VARIANT* flags = EventArgument(parameters, 2, 7);
        // The flags arrive as a reference to a variant that holds a long. Both levels are checked
        // before writing, and the bit is added with OR so that the control's other flags stay.
        if (flags != nullptr && flags->vt == (VT_BYREF | VT_VARIANT) && flags->pvarVal != nullptr &&
            flags->pvarVal->vt == VT_I4) {
          flags->pvarVal->lVal |= NAVIGATION_NO_HISTORY;
        }
        break;
      }
      case DISPID_NAVIGATECOMPLETE2: {
        // (frame, url): the new document has taken the old one's place, loaded or not.
        const VARIANT* frame = EventArgument(parameters, 0, 2);
        const VARIANT* url = EventArgument(parameters, 1, 2);
        if (!IsTopDocument(EventObject(frame)))
          break;
        // The address and the call number are both updated before the site is told, so a script
        // the site starts from OnNewDocument sees the new document's state. Resetting to 0 keeps
        // calls made in the old document from being credited to messages from the new one.
        SetShown(url != nullptr ? platform::Utf16ToUtf8(ArgumentText(*url)) : std::string());
        latestBegun = 0;
        site.OnNewDocument();
        break;
      }
      // Both versions of the event are cancelled, since the control can raise either for a popup.
      // Their argument counts differ, 2 and 5, but cancel is at position 1 in both.
      case DISPID_NEWWINDOW2:
        // (new window, cancel)
        SetCancel(EventArgument(parameters, 1, 2));
        break;
      case DISPID_NEWWINDOW3:
        // (new window, cancel, flags, context, url)
        SetCancel(EventArgument(parameters, 1, 5));
        break;
      case DISPID_FILEDOWNLOAD: {
        // (shown as a document, cancel): anything else would be a file saved to disk.
        const VARIANT* document = EventArgument(parameters, 0, 2);
        // A missing or differently typed argument counts as a download, so the doubtful case is
        // cancelled.
        const bool shown =
            document != nullptr && document->vt == VT_BOOL && document->boolVal != VARIANT_FALSE;
        if (!shown)
          SetCancel(EventArgument(parameters, 1, 2));
        break;
      }
      case DISPID_DOCUMENTCOMPLETE: {
        // (frame, url)
        const VARIANT* frame = EventArgument(parameters, 0, 2);
        const VARIANT* url = EventArgument(parameters, 1, 2);
        // Counts completions of frames as well as of the top document, so one page with two frames
        // can add three.
        ++host.m_documentCompleteCount;
        if (IsTopDocument(EventObject(frame)))
          SetShown(url != nullptr ? platform::Utf16ToUtf8(ArgumentText(*url)) : std::string());
        break;
      }
      case DISPID_NAVIGATEERROR: {
        // (frame, url, target, status, cancel)
        const VARIANT* frame = EventArgument(parameters, 0, 5);
        const VARIANT* url = EventArgument(parameters, 1, 5);
        const VARIANT* status = EventArgument(parameters, 3, 5);
        if (!IsTopDocument(EventObject(frame)) || url == nullptr)
          break;
        // Stays 0 when the status is missing or is not convertible to a number, and the site is
        // still told of the failure.
        int32_t code = 0;
        if (status != nullptr) {
          VARIANT number;
          ::VariantInit(&number);
          if (SUCCEEDED(::VariantChangeType(&number, const_cast<VARIANT*>(status), 0, VT_I4)))
            code = number.lVal;
          ::VariantClear(&number);
        }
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
  // The faces are members, so they share the engine's lifetime. The COM references below are
  // declared later and therefore destroyed earlier, while the faces still exist.
  ClientSite clientSite;
  InPlaceSite inPlaceSite;
  InPlaceFrame frame;
  UiHandler uiHandler;
  External external;
  EventSink eventSink;
  ComRef<IWebBrowser2> browser;
  ComRef<IOleObject> control;
  ComRef<IOleInPlaceActiveObject> inPlaceObject;
  ComRef<IConnectionPoint> events;
  // The token Advise gave for the subscription, needed by Unadvise. It has a meaning only while
  // events is set.
  DWORD eventCookie = 0;
  mutable std::mutex shownMutex;
  std::string shownUrl;
  // The program's latest call that began in the shown document (0: none): whatever the page
  // sends from then on it sends after that call began.
  uint64_t latestBegun = 0;
};

HRESULT WebBrowserHost::Engine::Query(REFIID riid, void** out) {
  if (out == nullptr)
    return E_POINTER;
  // Each branch casts to the exact interface before storing, since a void pointer keeps no type to
  // adjust later. IUnknown leads to the client site whichever face is asked, which gives those
  // faces one COM identity.
  if (riid == IID_IOleClientSite || riid == IID_IUnknown)
    *out = static_cast<IOleClientSite*>(&clientSite);
  else if (riid == IID_IOleInPlaceSite || riid == IID_IOleWindow)
    *out = static_cast<IOleInPlaceSite*>(&inPlaceSite);
  else if (riid == IID_IDocHostUIHandler)
    *out = static_cast<IDocHostUIHandler*>(&uiHandler);
  else if (riid == IID_IDispatch)
    *out = static_cast<IDispatch*>(&external);
  else if (riid == __uuidof(IDispatchEx))
    *out = static_cast<IDispatchEx*>(&external);
  else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  return S_OK;
}

// The default maker creates the system's browser control within this process. It returns a plain
// long, which is what an HRESULT is.
WebBrowserHost::WebBrowserHost()
    : m_makeControl([](IUnknown** control) -> long {
        return ::CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(control));
      }) {}

// Takes effect at the next Create; a control that already exists is kept.
void WebBrowserHost::SetControlMaker(ControlMaker maker) {
  m_makeControl = std::move(maker);
}

// Replaces only the last step of RunScript. The checks for a busy control and a publisher's page,
// and the call numbering, still apply.
void WebBrowserHost::SetScriptRunner(ScriptRunner runner) {
  m_runScript = std::move(runner);
}

WebBrowserHost::~WebBrowserHost() {
  Close();
}

bool WebBrowserHost::Create(platform::WindowHandle parent, BrowserSite& site,
                            const BrowserSettings& settings) {
  // A second Create replaces the first host, so there is at most one engine at a time.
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
  // The engine is still local here and is simply dropped. OleUninitialize must not follow a failed
  // start, which is why oleStarted is set only afterwards.
  if (FAILED(ole)) {
    foundation::ErrorCodeStack::Push(ERR_BROWSER_HOST_INIT);
    return false;
  }
  engine->oleStarted = true;
  // Stored before the window and control are made, so that Close can undo a partly finished Create
  // from any failure below.
  m_engine = std::move(engine);
  m_controlThread = ::GetCurrentThreadId();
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

  ComRef<IUnknown> madeControl;
  // The client site is set last, once both interfaces are held, and before activation, because the
  // control asks its site for the window, frame and UI handler while activating.
  if (FAILED(m_makeControl(madeControl.Out())) || !madeControl ||
      FAILED(madeControl->QueryInterface(IID_IOleObject, made.control.OutVoid())) ||
      FAILED(madeControl->QueryInterface(IID_IWebBrowser2, made.browser.OutVoid())) ||
      FAILED(made.control->SetClientSite(&made.clientSite))) {
    Close();
    foundation::ErrorCodeStack::Push(ERR_BROWSER_CONTROL);
    return false;
  }
  // The main loop offers it each key press: the page's own keys and the site's key filter.
  madeControl->QueryInterface(IID_IOleInPlaceActiveObject, made.inPlaceObject.OutVoid());
  // Relative to the host window, so it starts at 0,0; BROWSER_X and BROWSER_Y have already placed
  // that window in its parent.
  RECT area{0, 0, BROWSER_WIDTH, BROWSER_HEIGHT};
  made.control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &made.clientSite, 0, made.hostWindow,
                       &area);

  ComRef<IConnectionPointContainer> points;
  if (FAILED(made.browser->QueryInterface(IID_IConnectionPointContainer, points.OutVoid())) ||
      FAILED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, made.events.Out())) ||
      FAILED(made.events->Advise(&made.eventSink, &made.eventCookie))) {
    // Advise did not succeed, so there is no valid cookie. Clearing the reference makes Close skip
    // Unadvise.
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
  // Silent mode keeps the control from opening its own dialogs, such as script error boxes.
  made.browser->put_Silent(VARIANT_TRUE);
  if (!settings.userAgent.empty()) {
    // A copy, because the function takes a writable pointer. The setting applies to the whole
    // process and not just to this control, as does the switch for navigation sounds below, and
    // Close reverts neither.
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
  // Checked before the busy flag is set, so a failed allocation does not leave other threads
  // waiting for a page that was never asked for.
  if (address.bstrVal == nullptr)
    return;
  VARIANT empty;
  ::VariantInit(&empty);
  // Until the control is next asked: the threads that may not ask it wait for this page too.
  m_controlBusy = true;
  // The flag is set before this call and not after it, since an event raised during the call may
  // already store a newer answer. The empty variants ask for the default flags, target, post data
  // and headers.
  m_engine->browser->Navigate2(&address, &empty, &empty, &empty, &empty);
  ::VariantClear(&address);
}

std::u16string WebBrowserHost::ShownAddress() const {
  return m_engine ? platform::Utf8ToUtf16(m_engine->Shown()) : std::u16string();
}

bool WebBrowserHost::IsBusy() const {
  // The thread is compared first, so other threads return without touching the engine. After Close
  // the stored thread is 0, which no running thread has, and the flag is false.
  if (::GetCurrentThreadId() != m_controlThread.load() || !m_engine)
    return m_controlBusy.load();
  return m_engine->AskBusy();
}

bool WebBrowserHost::TranslateAccelerator(const platform::KeyDownMessage& key) {
  if (!m_engine || !m_engine->inPlaceObject)
    return false;
  MSG message{};
  message.hwnd = platform::ToNativeWindow(key.window);
  message.message = platform::WM_KEYDOWN;
  message.wParam = static_cast<WPARAM>(key.wParam);
  message.lParam = static_cast<LPARAM>(key.lParam);
  // The caller hands over only part of the message. Time and position are those of the last
  // message this thread took from its queue, so call this while that key press is being handled.
  message.time = static_cast<DWORD>(::GetMessageTime());
  const DWORD position = ::GetMessagePos();
  // The cast to short keeps the sign, which matters on screens left of or above the main one:
  // 0xFFF6 becomes -10 and not 65526.
  message.pt.x = static_cast<short>(LOWORD(position));
  message.pt.y = static_cast<short>(HIWORD(position));
  // Compared with S_OK exactly, because S_FALSE also counts as success but means the key was not
  // used and the program should handle it.
  return m_engine->inPlaceObject->TranslateAccelerator(&message) == S_OK;
}

bool WebBrowserHost::RunScript(const std::u16string& script,
                               const std::function<void(uint64_t call)>& begun) {
  if (!m_engine || !m_engine->browser || IsBusy() || !m_engine->IsPublisherShown())
    return false;
  // The control runs the script before it returns: the page's calls of window.external made
  // meanwhile come in during it, and those it makes later (a timer, a promise) after it.
  const uint64_t call = ++m_lastCall;
  // The number is in place before begun and the script run, so messages the page sends during the
  // script already carry it. The old value is kept for a script that fails to run.
  const uint64_t before = std::exchange(m_engine->latestBegun, call);
  if (begun)
    begun(call);
  // The page's answer is its own business: the call only has to run.
  const bool ran = SUCCEEDED(m_runScript ? m_runScript(script) : m_engine->RunInDocument(script));
  // A call that did not run never began, unless another began inside it or a new document came.
  if (m_engine && !ran && m_engine->latestBegun == call)
    m_engine->latestBegun = before;
  return ran;
}

void WebBrowserHost::Close() {
  if (!m_engine)
    return;
  Engine& made = *m_engine;
  // Events are cut off first, so that stopping and closing the control below can't call back into
  // the site.
  if (made.events) {
    made.events->Unadvise(made.eventCookie);
    made.events.Reset();
  }
  if (made.browser)
    made.browser->Stop();
  // Leaves the window, closes without saving, then drops the client site, so the control has let
  // go of the faces before the engine that holds them is destroyed.
  if (made.control) {
    ComRef<IOleInPlaceObject> inPlace;
    if (SUCCEEDED(made.control->QueryInterface(IID_IOleInPlaceObject, inPlace.OutVoid())))
      inPlace->InPlaceDeactivate();
    made.control->Close(OLECLOSE_NOSAVE);
    made.control->SetClientSite(nullptr);
  }
  made.inPlaceObject.Reset();
  made.browser.Reset();
  made.control.Reset();
  // The window may already be gone, as Windows destroys child windows along with their parent.
  if (made.hostWindow != nullptr && ::IsWindow(made.hostWindow))
    ::DestroyWindow(made.hostWindow);
  // Copied out because the engine is destroyed next. Its remaining COM references must be released
  // before OLE is shut down, and each successful OleInitialize needs one matching OleUninitialize.
  const bool oleStarted = made.oleStarted;
  m_engine.reset();
  if (oleStarted)
    ::OleUninitialize();
  m_hostWindow = platform::NULL_WINDOW;
  m_controlThread = 0;
  m_controlBusy = false;
}

// A borrowed pointer into the engine, as is the event sink's below: null before Create, and
// invalid after Close. Holding a COM reference does not extend its life, since faces are not
// counted.
IDocHostUIHandler* WebBrowserHost::UiHandler() const {
  return m_engine ? &m_engine->uiHandler : nullptr;
}

IDispatch* WebBrowserHost::EventSink() const {
  return m_engine ? &m_engine->eventSink : nullptr;
}

// No reference is added for the caller, who must add one to keep the control beyond Close.
IDispatch* WebBrowserHost::Control() const {
  return m_engine ? m_engine->browser.Get() : nullptr;
}

}  // namespace orvyn::launcher
