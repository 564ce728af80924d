// The WebBrowser control's host, with the test standing in for the control where a page would
// act: its events go to the host's sink and its page calls to the site's window.external.
#include "platform/ui/win32_api.h"

#include <exdispid.h>
#include <mshtmhst.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "launcher/browser/tests/browser_host_fixture.h"
#include "launcher/browser/web_browser_host_win.h"
#include "platform/ui/hwnd.h"
#include "testsupport/wine.h"

namespace orvyn::launcher {
namespace {

constexpr const char* PUBLISHER = "https://127.0.0.1:4443";

using testing::Load;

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

class WebBrowserHostTest : public testing::BrowserHostTest<WebBrowserHost> {
 protected:
  void SetUp() override {
    BrowserHostTest::SetUp();
    if (IsSkipped())
      return;
    BrowserSettings settings;
    settings.allowedOrigins = {PUBLISHER};
    settings.userAgent = "OrvynTestAgent/2.0";
    MakeHost(settings);
    if (HasFatalFailure())
      return;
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

  IDispatch* External() {
    IDispatch* external = nullptr;
    EXPECT_EQ(m_host.UiHandler()->GetExternal(&external), S_OK);
    return external;
  }

  // window.external.user(...) from the page.
  HRESULT PageCall(std::vector<VARIANT> arguments) {
    IDispatch* external = External();
    if (external == nullptr)
      return E_POINTER;
    OLECHAR name[] = L"user";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    const HRESULT named = external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(named))
      return named;
    return Call(external, id, std::move(arguments));
  }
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
  CompleteTop(L"https://127.0.0.1:4443/version_4_0_win/index.html");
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
    const wchar_t* top;
    bool heard;
  };
  const Case cases[] = {
      {"nothing loaded yet", nullptr, false},
      {"the publisher's https page", L"https://127.0.0.1:4443/account/manage", true},
      {"the same host over http", L"http://127.0.0.1:4443/account/manage", false},
      {"another port", L"https://127.0.0.1:4444/index.html", false},
      {"another host", L"https://example.invalid/index.html", false},
      {"a blank page", L"about:blank", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.top != nullptr)
      CompleteTop(c.top);
    m_site.commands.clear();
    PageCall({play.value});
    EXPECT_EQ(m_site.commands.size(), c.heard ? 1u : 0u);
  }
  // A frame's document does not change what the top document is.
  CompleteTop(L"http://127.0.0.1:4443/index.html");
  Complete(L"https://127.0.0.1:4443/frame.html", nullptr);
  m_site.commands.clear();
  PageCall({play.value});
  EXPECT_TRUE(m_site.commands.empty());
  // A new top navigation silences the old document until the new one is complete.
  CompleteTop(L"https://127.0.0.1:4443/index.html");
  Variant top(m_host.Control());
  Variant address(L"https://127.0.0.1:4443/next.html");
  Variant flags(0L);
  Variant none;
  VARIANT_BOOL cancel = VARIANT_FALSE;
  VARIANT addressReference = ByReference(&address.value);
  VARIANT flagsReference = ByReference(&flags.value);
  ASSERT_EQ(Call(m_host.EventSink(), DISPID_BEFORENAVIGATE2,
                 {top.value, addressReference, flagsReference, none.value, none.value, none.value,
                  CancelOf(&cancel)}),
            S_OK);
  EXPECT_TRUE(m_host.IsBusy());
  EXPECT_EQ(cancel, VARIANT_FALSE);
  EXPECT_EQ(flags.value.lVal & 2, 2);  // kept out of the history
  EXPECT_FALSE(m_host.RunScript(u"x();"));
  PageCall({play.value});
  EXPECT_TRUE(m_site.commands.empty());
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

}  // namespace
}  // namespace orvyn::launcher
