// The WebBrowser control's host, with the test standing in for the control where a page would
// act: its events go to the host's sink and its page calls to the site's window.external, made
// from a window the test names. Where Wine's control cannot answer (its busy state, its in-place
// active object), a stand-in answers in its place.
#include "platform/ui/win32_api.h"

#include <dispex.h>
#include <exdispid.h>
#include <mshtmhst.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "launcher/browser/tests/browser_host_fixture.h"
#include "launcher/browser/tests/stand_in_control_win.h"
#include "launcher/browser/web_browser_host_win.h"
#include "platform/ui/hwnd.h"
#include "testsupport/wine.h"

namespace orvyn::launcher {
namespace {

constexpr const char* PUBLISHER = "https://127.0.0.1:4443";

using testing::Load;
using testing::StandInCaller;
using Window = StandInCaller::Window;

// A variant owned by the test, cleared with it.
struct Variant {
  VARIANT value;
  Variant() { ::VariantInit(&value); }
  explicit Variant(const wchar_t* text) : Variant() {
    value.vt = VT_BSTR;
    value.bstrVal = ::SysAllocString(text);
  }
  explicit Variant(long number) : Variant() {
    value.vt = VT_I4;
    value.lVal = number;
  }
  explicit Variant(IDispatch* object) : Variant() {
    value.vt = VT_DISPATCH;
    value.pdispVal = object;
    if (object != nullptr)
      object->AddRef();
  }
  ~Variant() { ::VariantClear(&value); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
};

VARIANT ByReference(VARIANT* target) {
  VARIANT reference;
  ::VariantInit(&reference);
  reference.vt = VT_BYREF | VT_VARIANT;
  reference.pvarVal = target;
  return reference;
}

VARIANT CancelOf(VARIANT_BOOL* cancel) {
  VARIANT reference;
  ::VariantInit(&reference);
  reference.vt = VT_BYREF | VT_BOOL;
  reference.pboolVal = cancel;
  return reference;
}

// Calls a dispatch interface with arguments in the call's own order (handed on last first, as a
// script engine does).
HRESULT Call(IDispatch* target, DISPID id, std::vector<VARIANT> arguments) {
  std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
  DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  return target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, nullptr,
                        nullptr, nullptr);
}

// The same call as a script engine makes it, naming the caller.
HRESULT CallAs(IDispatch* target, IServiceProvider* caller, DISPID id,
               std::vector<VARIANT> arguments, WORD flags = DISPATCH_METHOD) {
  IDispatchEx* extended = nullptr;
  if (FAILED(target->QueryInterface(__uuidof(IDispatchEx), reinterpret_cast<void**>(&extended))))
    return E_NOINTERFACE;
  std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
  DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  VARIANT result;
  ::VariantInit(&result);
  const HRESULT called =
      extended->InvokeEx(id, LOCALE_USER_DEFAULT, flags, &parameters, &result, nullptr, caller);
  ::VariantClear(&result);
  extended->Release();
  return called;
}

class WebBrowserHostTest : public testing::BrowserHostTest<WebBrowserHost> {
 protected:
  void FillSettings(BrowserSettings& settings) override { settings.allowedOrigins = {PUBLISHER}; }
  void AfterCreate() override {
    ASSERT_NE(m_host.UiHandler(), nullptr);
    ASSERT_NE(m_host.EventSink(), nullptr);
    ASSERT_NE(m_host.Control(), nullptr);
  }

  // The control reports a document of the top frame (or of a frame of its own) complete.
  void Complete(const wchar_t* url, IDispatch* frame) {
    Variant from(frame);
    Variant address(url);
    VARIANT reference = ByReference(&address.value);
    ASSERT_EQ(Call(m_host.EventSink(), DISPID_DOCUMENTCOMPLETE, {from.value, reference}), S_OK);
  }
  void CompleteTop(const wchar_t* url) { Complete(url, m_host.Control()); }
  // The control reports that a new document took the top frame's old one's place.
  void CommitTop(const wchar_t* url) {
    Variant from(m_host.Control());
    Variant address(url);
    VARIANT reference = ByReference(&address.value);
    ASSERT_EQ(Call(m_host.EventSink(), DISPID_NAVIGATECOMPLETE2, {from.value, reference}), S_OK);
  }

  IDispatch* External() {
    IDispatch* external = nullptr;
    EXPECT_EQ(m_host.UiHandler()->GetExternal(&external), S_OK);
    return external;
  }

  // window.external.user(...) from a document in a window of the page.
  HRESULT PageCall(StandInCaller& caller, std::vector<VARIANT> arguments) {
    IDispatch* external = External();
    if (external == nullptr)
      return E_POINTER;
    IDispatchEx* extended = nullptr;
    if (FAILED(
            external->QueryInterface(__uuidof(IDispatchEx), reinterpret_cast<void**>(&extended))))
      return E_NOINTERFACE;
    Bstr name(L"user");
    DISPID id = 0;
    const HRESULT named = extended->GetDispID(name.get(), fdexNameCaseSensitive, &id);
    extended->Release();
    if (FAILED(named))
      return named;
    return CallAs(external, &caller, id, std::move(arguments));
  }
  // From the publisher's top document.
  HRESULT PageCall(std::vector<VARIANT> arguments) {
    StandInCaller top(Window::Top, L"https://127.0.0.1:4443/version_4_0_win/index.html");
    return PageCall(top, std::move(arguments));
  }

  struct Bstr {
    explicit Bstr(const wchar_t* text) : text(::SysAllocString(text)) {}
    ~Bstr() { ::SysFreeString(text); }
    BSTR get() const { return text; }
    BSTR text;
  };
};

// The same host with the stand-in control in place of Wine's.
class StandInControlTest : public WebBrowserHostTest {
 protected:
  StandInControlTest() { ::OleInitialize(nullptr); }
  ~StandInControlTest() override {
    m_control.reset();
    ::OleUninitialize();
  }
  void BeforeCreate(const BrowserSettings&) override {
    m_control = std::make_unique<testing::StandInControl>();
    m_host.SetControlMaker([this](IUnknown** control) { return m_control->Make(control); });
  }
  void NavigateTop(const wchar_t* url) {
    Variant top(m_host.Control());
    Variant address(url);
    Variant flags(0L);
    Variant none;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT addressReference = ByReference(&address.value);
    VARIANT flagsReference = ByReference(&flags.value);
    ASSERT_EQ(Call(m_host.EventSink(), DISPID_BEFORENAVIGATE2,
                   {top.value, addressReference, flagsReference, none.value, none.value, none.value,
                    CancelOf(&cancel)}),
              S_OK);
    EXPECT_EQ(cancel, VARIANT_FALSE);
  }
  std::unique_ptr<testing::StandInControl> m_control;
};

TEST_F(WebBrowserHostTest, TheControlSitsInItsHostWindowBelowTheTitleStrip) {
  const HWND host = platform::ToNativeWindow(m_host.HostWindow());
  ASSERT_TRUE(::IsWindow(host));
  EXPECT_EQ(::GetParent(host), platform::ToNativeWindow(m_parent->Handle()));
  RECT area{};
  ASSERT_TRUE(::GetWindowRect(host, &area));
  POINT corner{area.left, area.top};
  ::ScreenToClient(platform::ToNativeWindow(m_parent->Handle()), &corner);
  EXPECT_EQ(corner.x, BROWSER_X);
  EXPECT_EQ(corner.y, BROWSER_Y);
  EXPECT_EQ(area.right - area.left, BROWSER_WIDTH);
  EXPECT_EQ(area.bottom - area.top, BROWSER_HEIGHT);

  m_host.Close();
  EXPECT_FALSE(::IsWindow(host));
  EXPECT_EQ(m_host.HostWindow(), platform::NULL_WINDOW);
  EXPECT_EQ(m_host.UiHandler(), nullptr);
}

TEST_F(WebBrowserHostTest, APublisherPageCallsTheProgramWithItsArgumentsJoinedLastFirst) {
  EXPECT_EQ(m_host.ShownAddress(), u"");
  CompleteTop(L"https://127.0.0.1:4443/version_4_0_win/index.html");
  EXPECT_EQ(m_host.ShownAddress(), u"https://127.0.0.1:4443/version_4_0_win/index.html");
  EXPECT_EQ(m_host.GetDocumentCompleteCount(), 1);
  EXPECT_FALSE(m_host.IsBusy());

  Variant one(L"startPlay");
  Variant a(L"a");
  Variant b(L"b");
  Variant nine(9L);
  Variant received(L"received");
  Variant quoted(L"it's \"x\",\n\\");
  struct Case {
    const char* name;
    std::vector<VARIANT> arguments;
    std::u16string joined;
  };
  const Case cases[] = {
      {"one argument", {one.value}, u"startPlay"},
      {"two arguments", {a.value, b.value}, u"b,a"},
      {"a number as its text", {nine.value, received.value}, u"received,9"},
      {"no argument", {}, u""},
      {"texts are handed on as they are", {quoted.value}, u"it's \"x\",\n\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_site.commands.clear();
    EXPECT_EQ(PageCall(c.arguments), S_OK);
    EXPECT_EQ(m_site.commands, std::vector<std::u16string>{c.joined});
  }
}

TEST_F(WebBrowserHostTest, OnlyUserIsKnownToThePage) {
  IDispatch* external = External();
  ASSERT_NE(external, nullptr);
  struct Case {
    const wchar_t* name;
    HRESULT result;
  };
  const Case cases[] = {{L"user", S_OK}, {L"User", E_NOTIMPL}, {L"close", E_NOTIMPL}};
  for (const Case& c : cases) {
    std::wstring text(c.name);
    LPOLESTR names[] = {text.data()};
    DISPID id = 0;
    EXPECT_EQ(external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), c.result)
        << static_cast<int>(text.size());
    if (c.result == S_OK) {
      EXPECT_EQ(id, PAGE_CALL_DISPID);
    }
  }
  CompleteTop(L"https://127.0.0.1:4443/index.html");
  EXPECT_EQ(Call(external, PAGE_CALL_DISPID + 1, {}), E_NOTIMPL);
  EXPECT_TRUE(m_site.commands.empty());
}

TEST_F(WebBrowserHostTest, OnlyThePublishersHttpsTopDocumentMayCall) {
  Variant play(L"startPlay");
  struct Case {
    const char* name;
    Window window;
    const wchar_t* url;
    bool heard;
  };
  const Case cases[] = {
      {"the publisher's https page", Window::Top, L"https://127.0.0.1:4443/account/manage", true},
      {"the same host over http", Window::Top, L"http://127.0.0.1:4443/account/manage", false},
      {"another port", Window::Top, L"https://127.0.0.1:4444/index.html", false},
      {"another host", Window::Top, L"https://example.invalid/index.html", false},
      {"a blank page", Window::Top, L"about:blank", false},
      // A frame of the publisher's page (an advert, a widget) is not the page, whatever it
      // loaded.
      {"a frame of the publisher's own", Window::Frame, L"https://127.0.0.1:4443/frame.html",
       false},
      {"a frame of another origin", Window::OtherOriginFrame, L"https://ads.invalid/ad.html",
       false},
      {"a caller without a window", Window::None, L"https://127.0.0.1:4443/index.html", false},
  };
  // What the top document is has no say: only the calling document's own window and address.
  CompleteTop(L"https://127.0.0.1:4443/version_4_0_win/index.html");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandInCaller caller(c.window, c.url);
    m_site.commands.clear();
    EXPECT_EQ(PageCall(caller, {play.value}), c.heard ? S_OK : E_ACCESSDENIED);
    EXPECT_EQ(m_site.commands.size(), c.heard ? 1u : 0u);
  }
  // A call that names no caller is never heard.
  IDispatch* external = External();
  ASSERT_NE(external, nullptr);
  m_site.commands.clear();
  EXPECT_EQ(Call(external, PAGE_CALL_DISPID, {play.value}), E_ACCESSDENIED);
  EXPECT_EQ(CallAs(external, nullptr, PAGE_CALL_DISPID, {play.value}), E_ACCESSDENIED);
  // Reading user as a value (typeof, a feature test) calls nothing.
  StandInCaller top(Window::Top, L"https://127.0.0.1:4443/index.html");
  EXPECT_NE(CallAs(external, &top, PAGE_CALL_DISPID, {}, DISPATCH_PROPERTYGET), S_OK);
  EXPECT_TRUE(m_site.commands.empty());
  // A page asks whether the bridge is there by the name alone.
  IDispatchEx* extended = nullptr;
  ASSERT_EQ(external->QueryInterface(__uuidof(IDispatchEx), reinterpret_cast<void**>(&extended)),
            S_OK);
  DISPID id = 0;
  Bstr user(L"user");
  Bstr other(L"close");
  EXPECT_EQ(extended->GetDispID(user.get(), fdexNameCaseSensitive, &id), S_OK);
  EXPECT_EQ(id, PAGE_CALL_DISPID);
  EXPECT_EQ(extended->GetDispID(other.get(), fdexNameCaseSensitive, &id), DISP_E_UNKNOWNNAME);
  extended->Release();
}

TEST_F(WebBrowserHostTest, NewWindowsNeverOpen) {
  Variant none;
  Variant flags(0L);
  Variant context(L"https://127.0.0.1:4443/index.html");
  Variant url(L"https://127.0.0.1:4443/popup.html");
  VARIANT_BOOL cancel2 = VARIANT_FALSE;
  ASSERT_EQ(Call(m_host.EventSink(), DISPID_NEWWINDOW2, {none.value, CancelOf(&cancel2)}), S_OK);
  EXPECT_EQ(cancel2, VARIANT_TRUE);
  VARIANT_BOOL cancel3 = VARIANT_FALSE;
  ASSERT_EQ(Call(m_host.EventSink(), DISPID_NEWWINDOW3,
                 {none.value, CancelOf(&cancel3), flags.value, context.value, url.value}),
            S_OK);
  EXPECT_EQ(cancel3, VARIANT_TRUE);
}

TEST_F(WebBrowserHostTest, NothingIsEverSavedToDisk) {
  struct Case {
    const char* name;
    VARIANT_BOOL shownAsDocument;
    VARIANT_BOOL cancelled;
  };
  const Case cases[] = {
      {"a file the control would save", VARIANT_FALSE, VARIANT_TRUE},
      {"a document the control shows", VARIANT_TRUE, VARIANT_FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VARIANT document;
    ::VariantInit(&document);
    document.vt = VT_BOOL;
    document.boolVal = c.shownAsDocument;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    ASSERT_EQ(Call(m_host.EventSink(), DISPID_FILEDOWNLOAD, {document, CancelOf(&cancel)}), S_OK);
    EXPECT_EQ(cancel, c.cancelled);
  }
}

TEST_F(WebBrowserHostTest, FailedTopDocumentsAreReportedWithTheirStatus) {
  Variant top(m_host.Control());
  Variant none;
  Variant url(L"https://127.0.0.1:4443/index.html");
  Variant target(L"");
  Variant status(static_cast<long>(0x800C0005u));
  VARIANT_BOOL cancel = VARIANT_FALSE;
  VARIANT urlReference = ByReference(&url.value);
  VARIANT targetReference = ByReference(&target.value);
  VARIANT statusReference = ByReference(&status.value);
  ASSERT_EQ(Call(m_host.EventSink(), DISPID_NAVIGATEERROR,
                 {top.value, urlReference, targetReference, statusReference, CancelOf(&cancel)}),
            S_OK);
  // A frame's failure is the page's own business.
  ASSERT_EQ(Call(m_host.EventSink(), DISPID_NAVIGATEERROR,
                 {none.value, urlReference, targetReference, statusReference, CancelOf(&cancel)}),
            S_OK);
  ASSERT_EQ(m_site.errors.size(), 1u);
  EXPECT_EQ(m_site.errors[0].url, u"https://127.0.0.1:4443/index.html");
  EXPECT_EQ(m_site.errors[0].status, static_cast<int32_t>(0x800C0005u));
  EXPECT_EQ(cancel, VARIANT_FALSE);
}

TEST_F(WebBrowserHostTest, KeysMenusAndTheHostsLookFollowTheBridgesRules) {
  IDocHostUIHandler* handler = m_host.UiHandler();
  struct Menu {
    DWORD id;
    HRESULT result;
  };
  for (const Menu& m : {Menu{CONTEXT_MENU_DEFAULT, S_OK}, Menu{CONTEXT_MENU_CONTROL, S_FALSE},
                        Menu{CONTEXT_MENU_IMAGE, S_OK}, Menu{CONTEXT_MENU_TEXTSELECT, S_OK}}) {
    POINT where{10, 10};
    EXPECT_EQ(handler->ShowContextMenu(m.id, &where, nullptr, nullptr), m.result) << m.id;
  }

  struct Key {
    const char* name;
    WPARAM key;
    bool control;
    UINT message;
    HRESULT result;
  };
  const Key keys[] = {
      {"F5", VK_F5, false, platform::WM_KEYDOWN, S_OK},
      {"Ctrl+P", 'P', true, platform::WM_KEYDOWN, S_OK},
      {"Ctrl+N", 'N', true, platform::WM_KEYDOWN, S_OK},
      {"Ctrl+C", 'C', true, platform::WM_KEYDOWN, E_NOTIMPL},
      {"Ctrl+V", 'V', true, platform::WM_KEYDOWN, E_NOTIMPL},
      {"Ctrl+X", 'X', true, platform::WM_KEYDOWN, E_NOTIMPL},
      // The codes of the small letters are the number pad's 3, F7 and F9 here.
      {"Ctrl+Numpad 3", VK_NUMPAD3, true, platform::WM_KEYDOWN, S_OK},
      {"Ctrl+F7", VK_F7, true, platform::WM_KEYDOWN, S_OK},
      {"Ctrl+F9", VK_F9, true, platform::WM_KEYDOWN, S_OK},
      {"P alone", 'P', false, platform::WM_KEYDOWN, E_NOTIMPL},
      {"Ctrl+P released", 'P', true, WM_KEYUP, E_NOTIMPL},
  };
  BYTE state[256] = {};
  ASSERT_TRUE(::GetKeyboardState(state));
  for (const Key& k : keys) {
    SCOPED_TRACE(k.name);
    BYTE pressed[256];
    std::copy(std::begin(state), std::end(state), std::begin(pressed));
    pressed[VK_CONTROL] = k.control ? 0x80 : 0;
    pressed[VK_MENU] = 0;
    ASSERT_TRUE(::SetKeyboardState(pressed));
    MSG message{};
    message.message = k.message;
    message.wParam = k.key;
    EXPECT_EQ(handler->TranslateAccelerator(&message, nullptr, 0), k.result);
  }
  ::SetKeyboardState(state);

  DOCHOSTUIINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_EQ(handler->GetHostInfo(&info), S_OK);
  EXPECT_EQ(info.dwFlags, static_cast<DWORD>(DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO));
  ASSERT_NE(info.pchHostCss, nullptr);
  EXPECT_STREQ(info.pchHostCss, L"BODY {background-color:#000000}");
  ::CoTaskMemFree(info.pchHostCss);
  ::CoTaskMemFree(info.pchHostNS);
}

TEST_F(WebBrowserHostTest, CallsRunOnlyInALoadedPublisherPage) {
  EXPECT_FALSE(m_host.RunScript(u"window.called = 1;"));
  CompleteTop(L"http://127.0.0.1:4443/index.html");
  EXPECT_FALSE(m_host.RunScript(u"window.called = 1;"));
  if (testsupport::RunningUnderWine())
    GTEST_SKIP() << "Wine has no HTML engine here: no page is ever loaded to run the call";
  // A real page: the call reaches it and its texts arrive as they were written.
  ASSERT_TRUE(Load(m_host, u"about:blank"));
  CompleteTop(L"https://127.0.0.1:4443/index.html");
  EXPECT_TRUE(m_host.RunScript(u"window.external.user('it\\'s', '\\u2028');"));
  EXPECT_EQ(m_site.commands, std::vector<std::u16string>{u"\u2028,it's"});
}

TEST_F(StandInControlTest, BusyIsTheControlsOwnAnswer) {
  struct Case {
    const char* name;
    HRESULT result;
    VARIANT_BOOL busy;
    bool expected;
  };
  const Case cases[] = {
      {"loading", S_OK, VARIANT_TRUE, true},
      {"idle", S_OK, VARIANT_FALSE, false},
      {"a question that failed", E_FAIL, VARIANT_FALSE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_control->busyResult = c.result;
    m_control->busy = c.busy;
    EXPECT_EQ(m_host.IsBusy(), c.expected);
    // Another thread gets the answer the control gave last.
    bool elsewhere = !c.expected;
    std::thread([&] { elsewhere = m_host.IsBusy(); }).join();
    EXPECT_EQ(elsewhere, c.expected);
  }
  // A navigation asked for counts as loading for the other threads until the control is next
  // asked.
  m_control->busyResult = S_OK;
  m_control->busy = VARIANT_FALSE;
  EXPECT_FALSE(m_host.IsBusy());
  m_host.Navigate(u"https://127.0.0.1:4443/index.html");
  EXPECT_EQ(m_control->navigations, 1);
  bool elsewhere = false;
  std::thread([&] { elsewhere = m_host.IsBusy(); }).join();
  EXPECT_TRUE(elsewhere);
  EXPECT_FALSE(m_host.IsBusy());
}

TEST_F(StandInControlTest, ANavigationThatEndsWithoutADocumentLeavesThePageCallable) {
  CompleteTop(L"https://127.0.0.1:4443/version_4_0_win/index.html");
  // The page starts a navigation of the top document...
  m_control->busy = VARIANT_TRUE;
  NavigateTop(L"https://127.0.0.1:4443/files/setup.exe");
  EXPECT_TRUE(m_host.IsBusy());
  EXPECT_FALSE(m_host.RunScript(u"x();"));
  EXPECT_EQ(m_control->documentAsks, 0);
  // ...that ends with no document of its own (stopped, or a file that is not saved): the old page
  // is still shown, and the program's calls go to it again.
  m_control->busy = VARIANT_FALSE;
  EXPECT_FALSE(m_host.IsBusy());
  m_host.RunScript(u"x();");
  EXPECT_EQ(m_control->documentAsks, 1);
  // And the page's own calls are heard all along.
  Variant play(L"startPlay");
  EXPECT_EQ(PageCall({play.value}), S_OK);
  EXPECT_EQ(m_site.commands, std::vector<std::u16string>{u"startPlay"});
}

// The control runs the program's call before execScript returns: what the page sends from inside
// it, and whatever it sends later in that document (from a timer, a promise), carries the call;
// what it sent before carries none, a call that failed to run never began, and a new document
// starts with no call begun.
TEST_F(StandInControlTest, EveryCommandCarriesTheLatestCallThePageHadBegunWhenItSentIt) {
  const wchar_t* const page = L"https://127.0.0.1:4443/version_4_0_win/index.html";
  CompleteTop(page);
  Variant received(L"received,13");
  Variant accept(L"eulaExOk,1");
  Variant decline(L"eulaExOk");
  std::vector<VARIANT> sentInside;
  HRESULT result = S_OK;
  std::vector<std::u16string> scripts;
  m_host.SetScriptRunner([&](const std::u16string& script) -> long {
    scripts.push_back(script);
    for (const VARIANT& argument : sentInside)
      EXPECT_EQ(PageCall({argument}), S_OK);
    return result;
  });
  const auto run = [&](std::vector<VARIANT> inside, HRESULT answer, bool ran) {
    sentInside = std::move(inside);
    result = answer;
    uint64_t told = 0;
    const size_t heard = m_site.commands.size();
    EXPECT_EQ(m_host.RunScript(u"fromAppExAgree( {notAgreedExEulas:\"1\"} );",
                               [&](uint64_t call) {
                                 // Told before the page could send anything from inside it.
                                 EXPECT_EQ(m_site.commands.size(), heard);
                                 told = call;
                               }),
              ran);
    return told;
  };

  // Before the call; inside it; later, from a timer.
  EXPECT_EQ(PageCall({decline.value}), S_OK);
  const uint64_t asked = run({received.value, accept.value}, S_OK, true);
  EXPECT_NE(asked, 0u);
  EXPECT_EQ(PageCall({accept.value}), S_OK);
  EXPECT_EQ(m_site.commands, (std::vector<std::u16string>{u"eulaExOk", u"received,13",
                                                          u"eulaExOk,1", u"eulaExOk,1"}));
  EXPECT_EQ(m_site.callsBegun, (std::vector<uint64_t>{0, asked, asked, asked}));
  EXPECT_EQ(scripts, std::vector<std::u16string>{u"fromAppExAgree( {notAgreedExEulas:\"1\"} );"});

  // A call that could not run: what the page sends next still comes after the last one that did.
  m_site.commands.clear();
  m_site.callsBegun.clear();
  const uint64_t failed = run({}, E_FAIL, false);
  EXPECT_GT(failed, asked);
  EXPECT_EQ(PageCall({accept.value}), S_OK);
  EXPECT_EQ(m_site.callsBegun, std::vector<uint64_t>{asked});

  // A new document (the page loaded itself again) has been given no call.
  const int documents = m_site.newDocuments;
  CommitTop(page);
  EXPECT_EQ(m_site.newDocuments, documents + 1);
  m_site.commands.clear();
  m_site.callsBegun.clear();
  EXPECT_EQ(PageCall({accept.value}), S_OK);
  const uint64_t again = run({}, S_OK, true);
  EXPECT_GT(again, failed);
  EXPECT_EQ(PageCall({accept.value}), S_OK);
  EXPECT_EQ(m_site.callsBegun, (std::vector<uint64_t>{0, again}));
}

TEST_F(StandInControlTest, KeyPressesGoThroughTheControlsInPlaceObject) {
  const HWND target = platform::ToNativeWindow(m_host.HostWindow());
  struct Case {
    const char* name;
    HRESULT answer;
    bool handled;
  };
  const Case cases[] = {
      {"the control took it", S_OK, true},
      {"the control left it", S_FALSE, false},
      {"the control failed", E_FAIL, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_control->keyAnswer = c.answer;
    m_control->offeredKeys.clear();
    EXPECT_EQ(m_host.TranslateAccelerator({m_host.HostWindow(), VK_TAB, 0x000F0001}), c.handled);
    ASSERT_EQ(m_control->offeredKeys.size(), 1u);
    EXPECT_EQ(m_control->offeredKeys[0].hwnd, target);
    EXPECT_EQ(m_control->offeredKeys[0].message, static_cast<UINT>(platform::WM_KEYDOWN));
    EXPECT_EQ(m_control->offeredKeys[0].wParam, static_cast<WPARAM>(VK_TAB));
    EXPECT_EQ(m_control->offeredKeys[0].lParam, static_cast<LPARAM>(0x000F0001));
  }
  m_host.Close();
  EXPECT_FALSE(m_host.TranslateAccelerator({platform::NULL_WINDOW, VK_TAB, 0}));
}

}  // namespace
}  // namespace orvyn::launcher
