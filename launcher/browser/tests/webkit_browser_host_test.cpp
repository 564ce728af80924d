// The WebKitGTK host against pages served over https by a local test server: the bridge reaches
// the site only from the publisher's top documents, calls reach the page, failed navigations are
// reported, and no new window opens.
#include <gtest/gtest.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "launcher/browser/tests/browser_host_fixture.h"
#include "launcher/browser/webkit_browser_host.h"
#include "launcher/core/page_text.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/native_window.h"
#include "platform/ui/text_drawing.h"
#include "platform/ui/window.h"
#include "testsupport/key_event_posix.h"
#include "testsupport/processes.h"
#include "testsupport/refusing_port.h"
#include "tools/testserver/test_server.h"

namespace orvyn::launcher {
namespace {

using testing::Load;
using testing::RecordingSite;
using testing::WaitFor;

tools::TestResponse Html(const std::string& body) {
  tools::TestResponse response;
  response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
  response.body =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>";
  return response;
}

std::u16string U16(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

class WebKitBrowserHostTest : public testing::BrowserHostTest<WebKitBrowserHost> {
 protected:
  void FillSettings(BrowserSettings& settings) override {
    ASSERT_TRUE(m_publisher.Start());
    ASSERT_TRUE(m_other.Start());
    settings = testing::PublisherSettings(m_publisher);
  }
  void BeforeCreate(const BrowserSettings& settings) override {
    // As the launcher does: the session and view are made before the window they go into.
    if (m_prepare)
      m_host.Prepare(settings);
  }
  void TearDown() override {
    BrowserHostTest::TearDown();
    m_publisher.Stop();
    m_other.Stop();
  }

  // Navigates and waits until the document finished loading.
  void Load(const std::string& url) { ASSERT_TRUE(testing::Load(m_host, U16(url))) << url; }
  // Lets the page run for a while (for things that must not happen).
  void Settle(uint32_t ms = 600) {
    platform::WaitWhileServing([] { return false; }, ms, platform::ServeDuringWait::kEverything);
  }
  // Evaluates in the page's own world, as a page script would, whatever its origin.
  void RunInPage(const std::string& script) {
    webkit_web_view_evaluate_javascript(m_host.View(), script.c_str(), -1, nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }

  bool m_prepare = false;
  tools::TestServer m_publisher{{true, "", ""}};
  tools::TestServer m_other{{true, "", ""}};
};

// A browser made with and without its session and view made ahead.
class PreparingWebKitBrowserHostTest : public WebKitBrowserHostTest,
                                       public ::testing::WithParamInterface<bool> {
 protected:
  PreparingWebKitBrowserHostTest() { m_prepare = GetParam(); }
};

// The page sees the same browser either way: its agent, an empty history before the browser's own
// first loads and the bridge; the host counts only the documents the browser's own navigations
// loaded, and the site hears of no failure.
TEST_P(PreparingWebKitBrowserHostTest, ThePageAndTheSiteSeeTheSameBrowser) {
  m_publisher.SetResponse("/start.html", Html(R"(<script>
    window.external.user('agent', navigator.userAgent);
    window.external.user('history', String(history.length));
  </script>)"));
  EXPECT_EQ(m_host.UsesPreparedView(), GetParam());
  EXPECT_EQ(m_host.GetDocumentCompleteCount(), 0);
  Load("about:blank");
  Load(m_publisher.BaseUrl() + "/start.html");
  ASSERT_TRUE(WaitFor([&] { return m_site.commands.size() >= 2; }));
  Settle();
  EXPECT_EQ(m_host.GetDocumentCompleteCount(), 2);
  EXPECT_EQ(m_site.commands,
            (std::vector<std::u16string>{u"OrvynTestAgent/2.0,agent", u"2,history"}));
  EXPECT_TRUE(m_site.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(PreparedOrNot, PreparingWebKitBrowserHostTest, ::testing::Bool());

std::vector<pid_t> ChildrenSince(const std::vector<pid_t>& before, const std::string& name) {
  std::vector<pid_t> since;
  for (pid_t child : testsupport::ChildProcesses(::getpid(), name)) {
    if (std::find(before.begin(), before.end(), child) == before.end())
      since.push_back(child);
  }
  return since;
}

// Preparing starts the engine's page and network processes at once, before the program serves its
// loop again, and the browser's own first loads run in that page process: no second one starts.
TEST(WebKitBrowserHostPreparation, TheBrowsersLoadsRunInThePageProcessThatPreparingStarted) {
  if (!platform::InitializeUi())
    GTEST_SKIP() << "no display";
  tools::TestServer publisher{{true, "", ""}};
  ASSERT_TRUE(publisher.Start());
  publisher.SetResponse("/start.html", Html("<p>start</p>"));
  const BrowserSettings settings = testing::PublisherSettings(publisher);
  const std::vector<pid_t> pagesBefore =
      testsupport::ChildProcesses(::getpid(), "WebKitWebProcess");
  WebKitBrowserHost host;
  host.Prepare(settings);

  const std::vector<pid_t> started = ChildrenSince(pagesBefore, "WebKitWebProcess");
  EXPECT_EQ(started.size(), 1u);
  EXPECT_FALSE(testsupport::ChildProcesses(::getpid(), "WebKitNetworkProcess").empty());

  testing::BrowserParent parent;
  RecordingSite site;
  ASSERT_TRUE(host.Create(parent.Handle(), site, settings));
  EXPECT_EQ(host.GetDocumentCompleteCount(), 0);
  for (const std::string& url : {std::string("about:blank"), publisher.BaseUrl() + "/start.html"})
    ASSERT_TRUE(Load(host, U16(url))) << url;
  EXPECT_EQ(host.GetDocumentCompleteCount(), 2);
  EXPECT_EQ(ChildrenSince(pagesBefore, "WebKitWebProcess"), started);
  EXPECT_TRUE(site.errors.empty());
  host.Close();
  publisher.Stop();
}

// What was made ahead for other publisher addresses is not used: its bridge would answer them.
TEST(WebKitBrowserHostPreparation, ASessionMadeForOtherAddressesIsMadeAgain) {
  if (!platform::InitializeUi())
    GTEST_SKIP() << "no display";
  BrowserSettings prepared;
  prepared.allowedOrigins = {"https://127.0.0.1:1"};
  BrowserSettings wanted;
  wanted.allowedOrigins = {"https://127.0.0.1:2"};
  WebKitBrowserHost host;
  host.Prepare(prepared);
  testing::BrowserParent parent;
  RecordingSite site;
  ASSERT_TRUE(host.Create(parent.Handle(), site, wanted));
  EXPECT_FALSE(host.UsesPreparedView());
  host.Close();
}

TEST_F(WebKitBrowserHostTest, APublisherPageCallsTheProgramWithItsArgumentsJoinedLastFirst) {
  m_publisher.SetResponse("/start.html", Html(R"(<script>
    window.external.user('permissionFromApp,1');
    window.external.user('a', 'b');
    window.external.user(5);
    window.external.user();
    window.external.user('agent', navigator.userAgent);
  </script>)"));
  EXPECT_EQ(m_host.ShownAddress(), u"");
  Load(m_publisher.BaseUrl() + "/start.html");
  EXPECT_EQ(m_host.ShownAddress(), U16(m_publisher.BaseUrl() + "/start.html"));
  ASSERT_TRUE(WaitFor([&] { return m_site.commands.size() >= 5; }));
  EXPECT_EQ(m_site.commands[0], u"permissionFromApp,1");
  EXPECT_EQ(m_site.commands[1], u"b,a");
  EXPECT_EQ(m_site.commands[2], u"5");
  EXPECT_EQ(m_site.commands[3], u"");
  EXPECT_EQ(m_site.commands[4], u"OrvynTestAgent/2.0,agent");
  EXPECT_TRUE(m_site.errors.empty());
}

TEST_F(WebKitBrowserHostTest, CallsReachThePageAndTheirTextsArriveExactly) {
  m_publisher.SetResponse("/start.html", Html(R"(<script>
    function fromAppEcho(o) { window.external.user('echo', o.text); }
  </script>)"));
  Load(m_publisher.BaseUrl() + "/start.html");
  const std::u16string hostile = u"\"); window.external.user('owned'); (\"\\\n\u2028</script>'";
  std::u16string call = u"fromAppEcho( {text:\"";
  AppendScriptString(call, hostile);
  call += u"\"} );";
  ASSERT_TRUE(m_host.RunScript(call));
  ASSERT_TRUE(WaitFor([&] { return !m_site.commands.empty(); }));
  Settle(200);
  ASSERT_EQ(m_site.commands.size(), 1u);
  EXPECT_EQ(m_site.commands[0], hostile + u",echo");
}

// A page sending without pause answers the program's call in one of the ways page code does:
// every command carries the program's latest call the page had begun when it sent it, so the answer
// carries the call however late it comes, and what the page sent before the call never does.
TEST_F(WebKitBrowserHostTest, EveryCommandCarriesTheLatestCallThePageHadBegunWhenItSentIt) {
  struct Case {
    const char* name;
    const char* answer;  // the body of the page's function the call runs
  };
  const Case cases[] = {
      {"inside the call", "send('answer');"},
      {"from a promise", "Promise.resolve().then(function () { send('answer'); });"},
      {"after an await", "(async function () { await null; send('answer'); })();"},
      {"from a 0 ms timer", "window.setTimeout(function () { send('answer'); }, 0);"},
      {"300 ms later", "window.setTimeout(function () { send('answer'); }, 300);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_publisher.SetResponse("/ask.html", Html(std::string(R"(<script>
      function send(text) { window.external.user(text); }
      window.setInterval(function () { send('tick'); }, 1);
      function fromAppAsk() { )") + c.answer + " }\n</script>"));
    Load(m_publisher.BaseUrl() + "/ask.html");
    m_site.commands.clear();
    m_site.callsBegun.clear();
    ASSERT_TRUE(WaitFor([&] { return m_site.commands.size() >= 10; }));
    uint64_t call = 0;
    ASSERT_TRUE(m_host.RunScript(u"fromAppAsk();", [&](uint64_t begun) { call = begun; }));
    ASSERT_NE(call, 0u);
    const auto answered = [&] {
      return std::find(m_site.commands.begin(), m_site.commands.end(), u"answer") !=
             m_site.commands.end();
    };
    ASSERT_TRUE(WaitFor(answered));
    Settle(100);
    const size_t answer = std::find(m_site.commands.begin(), m_site.commands.end(), u"answer") -
                          m_site.commands.begin();
    EXPECT_EQ(m_site.callsBegun[answer], call);
    // Sent before the call: none; after it began: the call, in the order heard.
    EXPECT_EQ(m_site.callsBegun.front(), 0u);
    EXPECT_TRUE(std::is_sorted(m_site.callsBegun.begin(), m_site.callsBegun.end()));
    EXPECT_EQ(m_site.callsBegun.back(), call);
  }
}

// A page that forges the bridge's own event, before the program's call and in a new document with
// a call's token it learned in the one before, never makes a command look sent after a call it was
// not given; a new document is reported, and starts with no call begun.
TEST_F(WebKitBrowserHostTest, NoForgedEventOrNewDocumentMakesACommandLookSentAfterACall) {
  m_publisher.SetResponse("/forge.html", Html(R"(<script>
    function forge(sent) {
      document.dispatchEvent(new CustomEvent('orvyn-external-user',
                                             { detail: JSON.stringify(sent) }));
    }
    var learned = window.sessionStorage.getItem('learned');
    for (var n = 1; n <= 100; ++n) {
      forge({ begun: String(n) });
      forge({ call: n, texts: ['forged'] });
      forge({ call: String(n), texts: ['forged'] });
    }
    if (learned) forge({ begun: learned });
    try { window.orvynProgramCall = function (token, run) { run(); }; } catch (e) {}
    window.external.user(learned ? 'again' : 'first');
    function fromAppLearn() {
      var runner = window.orvynProgramCall;
      var token = '';
      try { token = String(runner.arguments[0]); } catch (e) {}
      window.sessionStorage.setItem('learned', token);
      window.external.user('learned,' + (token.length > 8 ? 'token' : 'nothing'));
      window.location.reload();
    }
  </script>)"));
  Load(m_publisher.BaseUrl() + "/forge.html");
  ASSERT_TRUE(WaitFor([&] {
    return std::find(m_site.commands.begin(), m_site.commands.end(), u"first") !=
           m_site.commands.end();
  }));
  EXPECT_EQ(std::count(m_site.commands.begin(), m_site.commands.end(), u"forged"), 200);
  EXPECT_EQ(std::count(m_site.callsBegun.begin(), m_site.callsBegun.end(), 0u),
            static_cast<std::ptrdiff_t>(m_site.commands.size()));
  // The call's own token, learned by the page, which then loads itself again and forges it.
  const int documents = m_site.newDocuments;
  uint64_t call = 0;
  ASSERT_TRUE(m_host.RunScript(u"fromAppLearn();", [&](uint64_t begun) { call = begun; }));
  ASSERT_TRUE(WaitFor([&] {
    return std::find(m_site.commands.begin(), m_site.commands.end(), u"again") !=
           m_site.commands.end();
  }));
  const size_t learned =
      std::find(m_site.commands.begin(), m_site.commands.end(), u"learned,token") -
      m_site.commands.begin();
  ASSERT_LT(learned, m_site.commands.size());
  EXPECT_EQ(m_site.callsBegun[learned], call);
  EXPECT_EQ(m_site.newDocuments, documents + 1);
  EXPECT_EQ(std::count(m_site.callsBegun.begin() + learned + 1, m_site.callsBegun.end(), 0u),
            static_cast<std::ptrdiff_t>(m_site.commands.size() - learned - 1));
}

// A page asking for the program's state without pause: while a request is on its way and not yet
// taken, the same requests sent meanwhile become one that follows once it is taken; every other
// command the page sends reaches the site in its order, none waiting behind the requests.
TEST_F(WebKitBrowserHostTest, ARequestNotYetTakenStandsForTheSameRequestsSentMeanwhile) {
  m_publisher.SetResponse("/start.html", Html(R"(<script>
    for (var i = 0; i < 500; ++i) {
      window.external.user('requestConfig');
      window.external.user('requestLoginUrl');
    }
    window.external.user('link,a');
    window.external.user('link,a');
    window.external.user('requestConfig,1');
    window.external.user('requestConfig', 'x');
    window.external.user('done');
  </script>)"));
  Load(m_publisher.BaseUrl() + "/start.html");
  ASSERT_TRUE(WaitFor([&] { return m_site.commands.size() >= 9; }));
  Settle();
  EXPECT_EQ(m_site.commands,
            (std::vector<std::u16string>{u"requestConfig", u"requestLoginUrl", u"link,a", u"link,a",
                                         u"requestConfig,1", u"x,requestConfig", u"done",
                                         u"requestConfig", u"requestLoginUrl"}));
}

TEST_F(WebKitBrowserHostTest, PagesOfOtherOriginsAndTheirFramesCannotCallAndAreNotCalled) {
  const std::string attempt = R"(<script>
    var state = typeof window.external === 'object' && window.external &&
                typeof window.external.user;
    try { window.external.user('foreign,' + state); } catch (e) {}
    document.dispatchEvent(new CustomEvent('orvyn-external-user',
                                           { detail: JSON.stringify(['forged']) }));
    try { window.webkit.messageHandlers.orvynExternalUser.postMessage(['direct']); } catch (e) {}
    try { parent.document.dispatchEvent(new CustomEvent('orvyn-external-user',
                                        { detail: JSON.stringify(['from-frame']) })); } catch (e) {}
    function fromAppEcho(o) { document.title = 'called'; }
  </script>)";
  m_other.SetResponse("/foreign.html", Html(attempt));
  Load(m_other.BaseUrl() + "/foreign.html");
  Settle();
  EXPECT_FALSE(m_host.RunScript(u"fromAppEcho( {} );"));
  m_publisher.SetResponse("/framed.html", Html("<iframe src=\"" + m_other.BaseUrl() +
                                               "/foreign.html\"></iframe>"
                                               "<script>window.external.user('top');</script>"));
  Load(m_publisher.BaseUrl() + "/framed.html");
  ASSERT_TRUE(WaitFor([&] { return !m_site.commands.empty(); }));
  Settle();
  ASSERT_EQ(m_site.commands.size(), 1u);
  EXPECT_EQ(m_site.commands[0], u"top");
}

TEST_F(WebKitBrowserHostTest, NewWindowsNeverOpen) {
  m_publisher.SetResponse("/popup.html", Html(R"(<a id="l" target="_blank" href="/x">x</a><script>
    var w = window.open('/other.html', '_blank');
    window.external.user('opened,' + (w === null));
  </script>)"));
  Load(m_publisher.BaseUrl() + "/popup.html");
  ASSERT_TRUE(WaitFor([&] { return !m_site.commands.empty(); }));
  EXPECT_EQ(m_site.commands[0], u"opened,true");
}

TEST_F(WebKitBrowserHostTest, FailedTopDocumentsAreReportedOnce) {
  tools::TestResponse missing;
  missing.status = 404;
  missing.reason = "Not Found";
  missing.body = "gone";
  m_publisher.SetResponse("/missing.html", missing);
  const std::string missingUrl = m_publisher.BaseUrl() + "/missing.html";
  m_host.Navigate(U16(missingUrl));
  ASSERT_TRUE(WaitFor([&] { return !m_site.errors.empty(); }));
  EXPECT_EQ(m_site.errors[0].status, 404);
  EXPECT_EQ(m_site.errors[0].url, U16(missingUrl));
  // The launcher ends after the first; later failures add nothing.
  m_host.Navigate(U16(m_other.BaseUrl() + "/missing.html"));
  Settle();
  EXPECT_EQ(m_site.errors.size(), 1u);
}

// Ends the view's first loads as the engine ends a load it drops on its own: a failure that is the
// engine's own cancellation, then the load's end.
struct DroppedLoads {
  int drops = 0;
  int starts = 0;

  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto* dropped = static_cast<DroppedLoads*>(self);
    if (event != WEBKIT_LOAD_STARTED || dropped->starts++ >= dropped->drops)
      return;
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "dropped");
    gboolean handled = FALSE;
    g_signal_emit_by_name(view, "load-failed", WEBKIT_LOAD_STARTED, webkit_web_view_get_uri(view),
                          error, &handled);
    g_error_free(error);
    webkit_web_view_stop_loading(view);
  }
};

// On a busy machine the engine drops a navigation, and may drop it again at once: the host starts
// it again a few times before it reports the failure.
TEST_F(WebKitBrowserHostTest, ANavigationTheEngineDropsIsStartedAgainAFewTimes) {
  tools::TestServer plain{{false, "", ""}};
  ASSERT_TRUE(plain.Start());
  plain.SetResponse("/start.html", Html("<p>start</p>"));
  const std::string url = plain.BaseUrl() + "/start.html";
  struct Case {
    int drops;
    bool loaded;
  };
  for (const Case c : {Case{1, true}, Case{3, true}, Case{4, false}}) {
    SCOPED_TRACE(c.drops);
    testing::BrowserParent parent;
    RecordingSite site;
    WebKitBrowserHost host;
    ASSERT_TRUE(host.Create(parent.Handle(), site, testing::PublisherSettings(m_publisher)));
    DroppedLoads dropped{c.drops};
    g_signal_connect(host.View(), "load-changed", G_CALLBACK(&DroppedLoads::OnLoadChanged),
                     &dropped);
    const int before = host.GetDocumentCompleteCount();
    host.Navigate(U16(url));
    ASSERT_TRUE(WaitFor([&] {
      return !site.errors.empty() || (host.GetDocumentCompleteCount() > before && !host.IsBusy());
    }));
    Settle();
    EXPECT_EQ(dropped.starts, std::min(c.drops + 1, 4));
    if (c.loaded) {
      EXPECT_TRUE(site.errors.empty());
      EXPECT_EQ(host.GetDocumentCompleteCount(), before + 1);
    } else {
      ASSERT_EQ(site.errors.size(), 1u);
      EXPECT_EQ(site.errors[0].url, U16(url));
    }
    host.Close();
  }
  plain.Stop();
}

// A key press as the display would deliver it to the browser.
void PressKey(GtkWidget* view, guint keyval, GdkModifierType state) {
  GdkEvent* event = testsupport::NewKeyPress(gtk_widget_get_window(view), keyval, state);
  gtk_widget_event(view, event);
  event->type = GDK_KEY_RELEASE;
  gtk_widget_event(view, event);
  gdk_event_free(event);
}

TEST_F(WebKitBrowserHostTest, CtrlKeysOtherThanCopyPasteAndCutNeverReachThePage) {
  m_publisher.SetResponse("/keys.html", Html(R"(<input id="field" autofocus><script>
    document.addEventListener('keydown', function (e) {
      window.external.user('key,' + (e.ctrlKey ? 'ctrl+' : '') + e.key.toLowerCase());
    });
    document.getElementById('field').focus();
  </script>)"));
  Load(m_publisher.BaseUrl() + "/keys.html");
  GtkWidget* view = GTK_WIDGET(m_host.View());
  gtk_widget_grab_focus(view);
  Settle(200);
  PressKey(view, GDK_KEY_p, GDK_CONTROL_MASK);
  PressKey(view, GDK_KEY_F5, static_cast<GdkModifierType>(0));
  PressKey(view, GDK_KEY_c, GDK_CONTROL_MASK);
  PressKey(view, GDK_KEY_a, static_cast<GdkModifierType>(0));
  ASSERT_TRUE(WaitFor([&] { return m_site.commands.size() >= 2; }, 5000));
  Settle(300);
  EXPECT_EQ(m_site.commands, (std::vector<std::u16string>{u"key,ctrl+c", u"key,a"}));
}

TEST(WebKitBrowserHostFailures, ARefusedConnectionAndAnUntrustedCertificateAreReported) {
  if (!platform::InitializeUi())
    GTEST_SKIP() << "no display";
  tools::TestServer untrusted(
      {true, tools::UntrustedServerCertificate(), tools::UntrustedServerKey()});
  ASSERT_TRUE(untrusted.Start());
  untrusted.SetResponse("/start.html", Html("hello"));
  const testsupport::RefusingPort refusing;
  const std::string closedPort = std::to_string(refusing.Port());
  struct Case {
    std::string url;
    int32_t status;
  };
  const Case cases[] = {
      {"https://127.0.0.1:" + closedPort + "/version_4_0_win/index.html",
       static_cast<int32_t>(0x800C0004u)},
      {untrusted.BaseUrl() + "/start.html", static_cast<int32_t>(0x800C0019u)},
  };
  for (const Case& c : cases) {
    testing::BrowserParent parent;
    RecordingSite site;
    WebKitBrowserHost host;
    ASSERT_TRUE(host.Create(parent.Handle(), site, testing::PublisherSettings(untrusted)));
    host.Navigate(U16(c.url));
    ASSERT_TRUE(WaitFor([&] { return !site.errors.empty(); })) << c.url;
    EXPECT_EQ(site.errors[0].status, c.status) << c.url;
    EXPECT_EQ(site.errors[0].url, U16(c.url));
    host.Close();
  }
  untrusted.Stop();
}

}  // namespace
}  // namespace orvyn::launcher
