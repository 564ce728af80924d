/*
 * Answers COM calls from tables and fields that a test fills in, and records what the host asked.
 * The host receives StandInControl through Make, and its QueryInterface divides the work: browser
 * and key press interfaces are answered here, others go to the real control. In the other
 * direction, StandInCaller is passed along with a page's call and leads from QueryService to a
 * window, its document and that document's URL, each held in a StandInObject. Reference counts in
 * these classes are fixed at 1 and free nothing, so the test must keep each object alive for as
 * long as the host may hold a pointer to it.
 */
#pragma once
// Stand-ins for the WebBrowser control where Wine's own cannot answer (it has no HTML engine):
// the control's busy state, its in-place active object and its document, with the real control
// behind them for the hosting and the events; and the window of a document that calls
// window.external, as the script engine names it to the host.
#include "platform/ui/win32_api.h"

#include <exdisp.h>
#include <mshtml.h>
#include <oleidl.h>
#include <servprov.h>

#include "platform/core/com_ref_win.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvyn::launcher::testing {

// A scripting object with named properties; a property missing from the table is unknown, one
// marked refused answers E_ACCESSDENIED (as a frame of another origin does).
class StandInObject final : public IDispatch {
 public:
  StandInObject() = default;
  // The table owns its variants: clearing them frees the strings and gives back the reference that
  // SetObject took.
  ~StandInObject() {
    for (auto& [name, value] : m_properties)
      ::VariantClear(&value);
  }
  // A copy would hold the same strings and object pointers, and both destructors would then free
  // them.
  StandInObject(const StandInObject&) = delete;
  StandInObject& operator=(const StandInObject&) = delete;

  // The text is copied into a BSTR that the table owns. A null text gives a null BSTR, which COM
  // treats as an empty string.
  void SetText(const std::wstring& name, const wchar_t* text) {
    VARIANT value;
    ::VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = ::SysAllocString(text);
    Set(name, value);
  }
  // The added reference balances the one VariantClear releases later. A null object is kept as an
  // object variant holding no object, which differs from the VT_NULL that SetNull stores.
  void SetObject(const std::wstring& name, IDispatch* object) {
    VARIANT value;
    ::VariantInit(&value);
    value.vt = VT_DISPATCH;
    value.pdispVal = object;
    if (object != nullptr)
      object->AddRef();
    Set(name, value);
  }
  // The property exists and reads as script's null, as frameElement does in a top window. A name
  // never set is different: GetIDsOfNames does not know it.
  void SetNull(const std::wstring& name) {
    VARIANT value;
    ::VariantInit(&value);
    value.vt = VT_NULL;
    Set(name, value);
  }
  // Setting a value first gives the name an id, so looking the name up succeeds and the refusal
  // comes only when the property is read. Nothing takes a name off the refused list, so setting it
  // again later does not lift the refusal.
  void Refuse(const std::wstring& name) {
    SetNull(name);
    m_refused.push_back(name);
  }

  // Only the plain dispatch interface is offered, so a caller has to read properties by name
  // through GetIDsOfNames and Invoke. No reference is added on success because the count never
  // changes.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr)
      return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // Names match letter for letter: "url" is not found where "URL" was set. The first unknown name
  // ends the lookup.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    for (UINT i = 0; i < count; ++i) {
      const auto found = m_ids.find(names[i]);
      if (found == m_ids.end())
        return DISP_E_UNKNOWNNAME;
      ids[i] = found->second;
    }
    return S_OK;
  }
  // Ids are turned back into names by walking the table, as both the refusals and the values are
  // kept by name.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*,
                                   VARIANT* result, EXCEPINFO*, UINT*) override {
    for (const auto& [name, number] : m_ids) {
      if (number != id)
        continue;
      // Refusals are checked before the kind of call, so a refused property answers E_ACCESSDENIED
      // even to a call that is not a read.
      for (const std::wstring& refused : m_refused) {
        if (refused == name)
          return E_ACCESSDENIED;
      }
      // The flags are a bit mask, and a caller may ask for a method and a property at once, so the
      // read bit is tested by itself.
      if ((flags & DISPATCH_PROPERTYGET) == 0 || result == nullptr)
        return DISP_E_MEMBERNOTFOUND;
      // The caller gets a copy of its own to clear: a string is duplicated and an object gains a
      // reference. VariantCopy clears the target first, so the result must arrive as an
      // initialised variant.
      return ::VariantCopy(result, &m_properties[name]);
    }
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  // Takes over what the value owns, so the setters must not clear their local variant afterwards.
  void Set(const std::wstring& name, const VARIANT& value) {
    // Ids count up from 1, since 0 is DISPID_VALUE, an object's default member. In a caller's
    // window "document" gets 1 and "frameElement" 2. A name set again keeps its id, so an id
    // already handed out stays good.
    if (m_ids.count(name) == 0)
      m_ids[name] = static_cast<DISPID>(m_ids.size() + 1);
    ::VariantClear(&m_properties[name]);
    // A plain copy of the bits, which is why the old value was cleared just before: overwriting it
    // would leak its string or reference. A new entry starts zeroed, which is VT_EMPTY, and
    // clearing that does nothing.
    m_properties[name] = value;
  }

  std::map<std::wstring, DISPID> m_ids;
  std::map<std::wstring, VARIANT> m_properties;
  std::vector<std::wstring> m_refused;
};

// The window a calling document lives in, as the caller's services give it, with its document's
// address; a frame's window names the element that holds it.
class StandInCaller final : public IServiceProvider {
 public:
  // The kinds differ in what frameElement answers: null for Top, an element for Frame and
  // E_ACCESSDENIED for OtherOriginFrame. None has no window to ask, because QueryService refuses
  // it.
  enum class Window { Top, Frame, OtherOriginFrame, None };
  // The address is put on the document and not on the window, so the host has to go through
  // "document" to reach "URL". For None the tables are filled as well but never handed out, and
  // frameElement stays unset.
  StandInCaller(Window kind, const wchar_t* url) : m_kind(kind) {
    m_document.SetText(L"URL", url);
    m_window.SetObject(L"document", &m_document);
    switch (kind) {
      case Window::Top:
        m_window.SetNull(L"frameElement");
        break;
      case Window::Frame:
        m_window.SetObject(L"frameElement", &m_frameElement);
        break;
      case Window::OtherOriginFrame:
        m_window.Refuse(L"frameElement");
        break;
      case Window::None:
        break;
    }
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IServiceProvider) {
      *out = static_cast<IServiceProvider*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // The window answers only for IUnknown and IDispatch, so a host that asks for a typed HTML
  // window interface gets E_NOINTERFACE and must read it by name.
  HRESULT STDMETHODCALLTYPE QueryService(REFGUID service, REFIID riid, void** out) override {
    *out = nullptr;
    if (m_kind == Window::None || service != SID_SHTMLWindow)
      return E_NOINTERFACE;
    return m_window.QueryInterface(riid, out);
  }

 private:
  Window m_kind;
  // The window's table points at the two objects declared before it. Members are destroyed in
  // reverse order, so the window releases them while they still exist; moving it up would have it
  // call objects already gone.
  StandInObject m_frameElement;
  StandInObject m_document;
  StandInObject m_window;
};

// The control as the host sees it: the real control for hosting and events, with the stand-in's
// own IWebBrowser2 (its busy answer, the navigations asked of it, the asks for its document) and
// IOleInPlaceActiveObject (the key presses offered to it and its answer).
class StandInControl final : public IUnknown {
 public:
  // Each face passes QueryInterface to its owner, so both pointers must be set before the host
  // sees either face.
  StandInControl() {
    m_browser.owner = this;
    m_inPlace.owner = this;
  }
  // A copy's faces would still name the first object as their owner.
  StandInControl(const StandInControl&) = delete;
  StandInControl& operator=(const StandInControl&) = delete;

  // The host's way of making its control.
  HRESULT Make(IUnknown** control) {
    // COM must already be initialised on this thread, or no control can be made. The result is
    // written only once the real control exists, so a failure leaves the host's pointer as it was.
    const HRESULT made = ::CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER,
                                            IID_IUnknown, m_real.OutVoid());
    if (FAILED(made))
      return made;
    *control = this;
    return S_OK;
  }
  IWebBrowser2* Browser() { return &m_browser; }

  // A failing result makes get_Busy leave its answer unwritten, whatever `busy` says; this lets a
  // test check what the host makes of a question that failed.
  HRESULT busyResult = S_OK;
  VARIANT_BOOL busy = VARIANT_FALSE;
  // S_FALSE says that the control left the key to the host, and S_OK that it took it.
  HRESULT keyAnswer = S_FALSE;
  // These records only grow. A test that runs several cases clears them itself or compares with an
  // earlier count.
  std::vector<MSG> offeredKeys;
  // Shows whether a script call got as far as asking for the page: it stays 0 while the host holds
  // the call back as busy.
  int documentAsks = 0;
  int navigations = 0;
  // Told the address of each navigation asked of the control.
  std::function<void(const std::u16string&)> navigated;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr)
      return E_POINTER;
    *out = nullptr;
    if (riid == IID_IUnknown)
      *out = static_cast<IUnknown*>(this);
    else if (riid == IID_IWebBrowser2 || riid == IID_IWebBrowserApp || riid == IID_IWebBrowser ||
             riid == IID_IDispatch)
      *out = static_cast<IWebBrowser2*>(&m_browser);
    else if (riid == IID_IOleInPlaceActiveObject)
      *out = static_cast<IOleInPlaceActiveObject*>(&m_inPlace);
    else if (m_real)
      return m_real->QueryInterface(riid, out);
    // The real control's answer has already returned above with its own result and reference.
    // Reaching this with nothing set means that Make has not yet succeeded and the interface is
    // not one of those answered here.
    return *out != nullptr ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

 private:
  // The interface's methods are pure virtual, so each needs a body even where no test uses it. The
  // ones that count, answer from the owner's fields or merely succeed come first.
  struct BrowserFace final : IWebBrowser2 {
    StandInControl* owner = nullptr;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
      return owner->QueryInterface(riid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
      *count = 0;
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
      return E_NOTIMPL;
    }
    // Nothing can be driven through late binding here. Events do not come from this object either:
    // the test sends them to the host's sink itself.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
      return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Stop() override { return S_OK; }
    // Counted before it is refused, so a test can see that the host asked although no document is
    // ever given and no script can run through it.
    HRESULT STDMETHODCALLTYPE get_Document(IDispatch** document) override {
      ++owner->documentAsks;
      *document = nullptr;
      return E_NOTIMPL;
    }
    // On failure the answer keeps whatever the caller had in it, so the host must go by the result
    // and not by the value.
    HRESULT STDMETHODCALLTYPE get_Busy(VARIANT_BOOL* answer) override {
      if (SUCCEEDED(owner->busyResult))
        *answer = owner->busy;
      return owner->busyResult;
    }
    // Loads nothing and raises no event: a test that wants the navigation to begin or complete
    // must report it to the sink. Each request is counted, even one whose address is not a string
    // and is therefore not passed to `navigated`.
    HRESULT STDMETHODCALLTYPE Navigate2(VARIANT* url, VARIANT*, VARIANT*, VARIANT*,
                                        VARIANT*) override {
      ++owner->navigations;
      if (owner->navigated && url != nullptr && url->vt == VT_BSTR) {
        // The length comes from the BSTR itself and not from a closing zero, so the whole text is
        // passed on. The cast holds because wchar_t is 16 bits wide on Windows.
        owner->navigated(std::u16string(reinterpret_cast<const char16_t*>(url->bstrVal),
                                        ::SysStringLen(url->bstrVal)));
      }
      return S_OK;
    }
    // These two settings are accepted and then forgotten; reading them back answers E_NOTIMPL.
    HRESULT STDMETHODCALLTYPE put_RegisterAsDropTarget(VARIANT_BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE put_Silent(VARIANT_BOOL) override { return S_OK; }
    // From here on the methods refuse and leave their out parameters unwritten. If the host comes
    // to depend on one of them, it needs a real answer here first.
    HRESULT STDMETHODCALLTYPE GoBack() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GoForward() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GoHome() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GoSearch() override { return E_NOTIMPL; }
    // Only Navigate2 is counted; a host that navigated through this older method would be refused
    // and leave no record.
    HRESULT STDMETHODCALLTYPE Navigate(BSTR, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override {
      return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Refresh() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Refresh2(VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Application(IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Parent(IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Container(IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_TopLevelContainer(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Type(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Left(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Left(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Top(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Top(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Width(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Width(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Height(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Height(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_LocationName(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_LocationURL(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Quit() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ClientToWindow(int*, int*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PutProperty(BSTR, VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetProperty(BSTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_HWND(SHANDLE_PTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FullName(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Path(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_StatusBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_StatusBar(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_StatusText(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_StatusText(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ToolBar(int*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ToolBar(int) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_MenuBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_MenuBar(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FullScreen(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_FullScreen(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryStatusWB(OLECMDID, OLECMDF*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ExecWB(OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*) override {
      return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ShowBrowserBar(VARIANT*, VARIANT*, VARIANT*) override {
      return E_NOTIMPL;
    }
    // The loading state can be learned only through get_Busy, so tests have a single place to
    // steer it from.
    HRESULT STDMETHODCALLTYPE get_ReadyState(READYSTATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Offline(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Offline(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Silent(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RegisterAsBrowser(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_RegisterAsBrowser(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RegisterAsDropTarget(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_TheaterMode(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_TheaterMode(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_AddressBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_AddressBar(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Resizable(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Resizable(VARIANT_BOOL) override { return E_NOTIMPL; }
  };

  // Stands for the active object that key presses are offered to. It shares the owner's
  // QueryInterface, so the host can reach it from the control's own pointer.
  struct InPlaceFace final : IOleInPlaceActiveObject {
    StandInControl* owner = nullptr;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
      return owner->QueryInterface(riid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetWindow(HWND*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(WINBOOL) override { return E_NOTIMPL; }
    // The message is copied, since the pointer belongs to the caller and may not outlive the call.
    // It is recorded before the answer is given, so a key the control leaves or fails on is seen
    // by the test as well.
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG message) override {
      owner->offeredKeys.push_back(*message);
      return owner->keyAnswer;
    }
    // Notices of activation, resizing and modal state succeed without effect, so a host that
    // passes them on sees no failure.
    HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDocWindowActivate(WINBOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, WINBOOL) override {
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnableModeless(WINBOOL) override { return S_OK; }
  };

  // Null until Make succeeds. It must be released before the thread's OleUninitialize, which is
  // why the test fixture destroys this object first.
  platform::ComRef<IUnknown> m_real;
  BrowserFace m_browser;
  InPlaceFace m_inPlace;
};

}  // namespace orvyn::launcher::testing
