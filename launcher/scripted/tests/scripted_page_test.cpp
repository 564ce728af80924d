// The scripted page against a stand-in of what its script reaches: the commands it sends, its
// timers (run when the test says), its navigations and the publisher's answers.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "launcher/scripted/scripted_page.h"

namespace orvyn::launcher {
namespace {

constexpr const char* BASE = "https://127.0.0.1:4443/version_4_0_win/";
constexpr const char* LOGIN = "https://127.0.0.1:4443/account/orvynlogin.html";
constexpr const char* START = "https://127.0.0.1:4443/version_4_0_win/index.html?rc_lang=de";

// The settings are a script that assigns an object, not bare JSON. The argument goes in unquoted
// as the value of "auto", so it must be JSON itself: an object, or null for no automatic actions.
std::string SiteConfig(const std::string& automatic) {
  return "window.HalcyonSite = {\"launcherPage\":\"x\",\"demoAccounts\":[{\"name\":\"player\","
         "\"kind\":\"full\"}],\"auto\":" +
         automatic + "};\n";
}

// The space in the account and the & in the password are there for the sign-in test, which checks
// how both are encoded in the form body.
const std::string ACCEPTING = SiteConfig(
    "{\"account\":\"pl ayer\",\"password\":\"t&de\",\"pauseMs\":3000,\"licence\":\"accept\"}");
const std::string DECLINING =
    SiteConfig("{\"account\":\"player\",\"password\":\"x\",\"pauseMs\":0,\"licence\":\"decline\"}");

// Records what the page does and runs nothing by itself, so a test can look at the commands
// between any two rounds of timers.
class Surface : public PageSurface {
 public:
  void Send(const std::u16string& command) override { sent.push_back(command); }
  void Later(uint32_t delayMs, std::function<void()> action) override {
    delays.push_back(delayMs);
    timers.push_back(std::move(action));
  }
  void GoTo(const std::u16string& address) override { visited.push_back(address); }
  SiteAnswer Request(const std::string& method, const std::string& url,
                     const std::string& body) override {
    requests.push_back(method + " " + url + (body.empty() ? "" : " " + body));
    // Answers are found by address alone, whatever the method; an address without an entry gets
    // 404 and an empty body.
    const auto found = answers.find(url);
    return found != answers.end() ? found->second : SiteAnswer{404, ""};
  }
  bool IsShown() const override { return shown; }

  // Runs the timers set so far (not those they set).
  void RunTimers() {
    std::deque<std::function<void()>> due;
    // The queue is emptied before the first action runs. An action may call Later, which would
    // otherwise grow the deque while the loop walks it; now its timer waits for the next round.
    due.swap(timers);
    for (auto& action : due)
      action();
  }

  std::vector<std::u16string> sent;
  std::vector<uint32_t> delays;
  std::deque<std::function<void()>> timers;
  std::vector<std::u16string> visited;
  std::vector<std::string> requests;
  std::map<std::string, SiteAnswer> answers;
  bool shown = true;
};

using Commands = std::vector<std::u16string>;

class ScriptedPageTest : public ::testing::Test {
 protected:
  void Publish(const std::string& config) {
    // The page reads its settings beside the document it loaded, so the same text is published
    // under the start page's folder and the login page's.
    m_surface.answers[std::string(BASE) + "shared/site-config.js"] = {200, config};
    m_surface.answers["https://127.0.0.1:4443/account/shared/site-config.js"] = {200, config};
  }
  // The commands sent since the last look.
  Commands Sent() {
    // m_seen is the index of the first command not handed out yet. A call whose result is dropped
    // therefore skips what was sent so far, as the tests do after loading.
    Commands out(m_surface.sent.begin() + m_seen, m_surface.sent.end());
    m_seen = m_surface.sent.size();
    return out;
  }

  Surface m_surface;
  // Declared after m_surface because the page keeps a reference to it: members are built in this
  // order and destroyed in reverse.
  ScriptedPage m_page{m_surface, BASE, LOGIN};
  size_t m_seen = 0;
};

TEST_F(ScriptedPageTest, TheStartPageAsksForTheLaunchersStateAndSignsInOnceAfterThePause) {
  Publish(ACCEPTING);
  m_page.Loaded(START);
  EXPECT_EQ(Sent(), (Commands{u"permissionFromApp,1", u"requestConfig", u"requestResumeInfo"}));
  m_page.Run(u"fromAppResumeInfo( {state:0,ID:9} );");
  EXPECT_EQ(Sent(), (Commands{u"received,9"}));
  // Exactly one timer is set, with the pauseMs of the settings; the login address is asked for
  // only when it runs.
  ASSERT_EQ(m_surface.delays, (std::vector<uint32_t>{3000}));
  m_surface.RunTimers();
  EXPECT_EQ(Sent(), (Commands{u"requestLoginUrl"}));

  // Back on the start page later in the session (a sign-in that failed), nobody signs in again.
  m_page.Loaded(START);
  Sent();
  // The same call as before is acknowledged again, but the page object remembers the earlier
  // automatic sign-in across the new load and sends no second requestLoginUrl.
  m_page.Run(u"fromAppResumeInfo( {state:0,ID:9} );");
  m_surface.RunTimers();
  EXPECT_EQ(Sent(), (Commands{u"received,9"}));
}

// With "auto" null both calls are still acknowledged by their ID, but neither requestLoginUrl nor
// startPlay follows, even with forceFocus set.
TEST_F(ScriptedPageTest, WithoutTheDemosActionsThePageWaitsForThePlayer) {
  Publish(SiteConfig("null"));
  m_page.Loaded(START);
  m_page.Run(u"fromAppResumeInfo( {state:0,ID:9} );");
  m_page.Run(u"fromAppWaitPlay( {forceFocus:1,ID:7} );");
  m_surface.RunTimers();
  EXPECT_EQ(Sent(), (Commands{u"permissionFromApp,1", u"requestConfig", u"requestResumeInfo",
                              u"received,9", u"received,7"}));
}

TEST_F(ScriptedPageTest, TheLoginAddressIsOpenedInThePagesLanguage) {
  Publish(ACCEPTING);
  m_page.Loaded(START);
  m_page.Run(u"fromAppLoginUrl( 'https://127.0.0.1:4443/account/orvynlogin.html' );");
  m_page.Run(u"fromAppLoginUrl( 'http://elsewhere/' );");
  // The rc_lang of the start page's address is carried over to the login address. The second
  // address is not the login page given to the constructor, so it causes no navigation.
  EXPECT_EQ(m_surface.visited,
            (Commands{u"https://127.0.0.1:4443/account/orvynlogin.html?rc_lang=de"}));
}

TEST_F(ScriptedPageTest, TheLoginPageSignsTheDemoAccountInAndHandsItToTheLauncher) {
  Publish(ACCEPTING);
  m_surface.answers["https://127.0.0.1:4443/account/api/signin"] = {
      200,
      "{\"ok\":true,\"sid\":\"Ab_9-z\",\"maxex\":3,\"product\":1,\"region\":2,\"playable\":1,"
      "\"terms\":0}"};
  m_page.Loaded(std::string(LOGIN) + "?rc_lang=en");
  EXPECT_EQ(Sent(), (Commands{u"permissionFromApp,1"}));
  m_surface.RunTimers();
  // Form values are percent-encoded: "pl ayer" becomes pl%20ayer and "t&de" becomes t%26de, so the
  // & cannot split the password into another field.
  EXPECT_EQ(m_surface.requests.back(),
            "POST https://127.0.0.1:4443/account/api/signin user=pl%20ayer&password=t%26de");
  EXPECT_EQ(Sent(), (Commands{u"login,auth,ok,0,Ab_9-z,maxex,3,product,1,startup,terms,0,region,2,"
                              u"playable,1,sid,Ab_9-z"}));
}

TEST_F(ScriptedPageTest, ASignInAnswerThePageCannotTakeIsReportedAsTheServicesFailure) {
  struct Case {
    SiteAnswer answer;
    const char16_t* sent;  // null: nothing
  };
  // The first two fail by status. The next two arrive as 200 with ok true but hold one value the
  // page does not take: a sid with a space, then playable 2. All four give the same message, while
  // a 401 sends nothing.
  const Case cases[] = {
      {{500, ""},
       u"login,auth,ng,err,The sign-in service cannot be reached. Please try again later."},
      {{0, ""},
       u"login,auth,ng,err,The sign-in service cannot be reached. Please try again later."},
      {{200,
        "{\"ok\":true,\"sid\":\"a b\",\"maxex\":3,\"product\":1,\"region\":2,\"playable\":1,"
        "\"terms\":0}"},
       u"login,auth,ng,err,The sign-in service cannot be reached. Please try again later."},
      {{200,
        "{\"ok\":true,\"sid\":\"ab\",\"maxex\":3,\"product\":1,\"region\":2,\"playable\":2,"
        "\"terms\":0}"},
       u"login,auth,ng,err,The sign-in service cannot be reached. Please try again later."},
      // Refused credentials stay on the form.
      {{401, "{\"ok\":false}"}, nullptr},
  };
  Publish(ACCEPTING);
  for (const Case& c : cases) {
    m_surface.answers["https://127.0.0.1:4443/account/api/signin"] = c.answer;
    // Loading the login page starts a fresh sign-in attempt, so one page object serves every case.
    m_page.Loaded(LOGIN);
    Sent();
    m_surface.RunTimers();
    EXPECT_EQ(Sent(), c.sent != nullptr ? Commands{c.sent} : Commands{}) << c.answer.status;
  }
}

TEST_F(ScriptedPageTest, TheTermsAreAcceptedWithThePublisherBeforeTheLauncherHearsIt) {
  Publish(ACCEPTING);
  m_page.Loaded(START);
  Sent();
  m_page.Run(u"fromAppServiceAgreement( {zul_sessid:\"s1\",ID:11} );");
  // Receipt is confirmed at once; the request to the publisher and the two commands wait for the
  // timer. The sid in the form is the call's zul_sessid.
  EXPECT_EQ(Sent(), (Commands{u"received,11"}));
  m_surface.RunTimers();
  EXPECT_EQ(m_surface.requests.back(), std::string("POST ") + BASE + "api/terms sid=s1");
  EXPECT_EQ(Sent(), (Commands{u"eulaOk", u"login,svcagr"}));
}

// One list of licence numbers, the settings it is answered under and the command expected at the
// end.
struct LicenceCase {
  const std::string* config;
  const char16_t* numbers;
  int timers;  // rounds of timers until the answer
  const char16_t* answer;
};

class Licences : public ScriptedPageTest, public ::testing::WithParamInterface<LicenceCase> {};

TEST_P(Licences, EachLicenceIsAnsweredAsThePublisherSaysAndTheAnswerNamesTheAcceptedOnes) {
  const LicenceCase& c = GetParam();
  Publish(*c.config);
  m_page.Loaded(START);
  Sent();
  // The call carries no ID, yet the page is expected to confirm it as 13.
  m_page.Run(std::u16string(u"fromAppExAgree( {notAgreedExEulas:\"") + c.numbers + u"\"} );");
  Commands all = Sent();
  for (int i = 0; i < c.timers; ++i) {
    // Before each round only the receipt may have gone out, so an answer sent too early, or for
    // part of the list, fails here.
    EXPECT_EQ(all, (Commands{u"received,13"})) << "round " << i;
    m_surface.RunTimers();
    const Commands more = Sent();
    all.insert(all.end(), more.begin(), more.end());
  }
  EXPECT_EQ(all, (Commands{u"received,13", c.answer}));
  EXPECT_TRUE(m_surface.timers.empty());
}

// Accepting takes one round a licence, so "1,2" needs 2; declining takes two, so "1,2" needs 4. An
// empty list is answered without a timer. Declined numbers are left out, which leaves a bare
// eulaExOk when none was accepted.
INSTANTIATE_TEST_SUITE_P(Answers, Licences,
                         ::testing::Values(LicenceCase{&ACCEPTING, u"1,2", 2, u"eulaExOk,1,2"},
                                           // Decline, then the confirmation's decline.
                                           LicenceCase{&DECLINING, u"1", 2, u"eulaExOk"},
                                           LicenceCase{&DECLINING, u"1,2", 4, u"eulaExOk"},
                                           LicenceCase{&ACCEPTING, u"", 0, u"eulaExOk"}));

TEST_F(ScriptedPageTest, QuestionsAskedTogetherAreAnsweredInOrderAndTheAnswersLeaveTogether) {
  Publish(ACCEPTING);
  m_page.Loaded(START);
  Sent();
  m_page.Run(u"fromAppServiceAgreement( {zul_sessid:\"s1\",ID:11} );");
  m_page.Run(u"fromAppExAgree( {notAgreedExEulas:\"1\"} );");
  EXPECT_EQ(Sent(), (Commands{u"received,11", u"received,13"}));
  m_surface.RunTimers();  // the terms
  // The terms are answered by now, but their commands are held back while the licence question is
  // still waiting.
  EXPECT_EQ(Sent(), Commands{});
  m_surface.RunTimers();  // the licence
  EXPECT_EQ(Sent(), (Commands{u"eulaOk", u"login,svcagr", u"eulaExOk,1"}));
}

TEST_F(ScriptedPageTest, PlayIsPressedAtOnceWhenAskedElseWhenTheLauncherShowsAgain) {
  Publish(ACCEPTING);
  m_page.Loaded(START);
  Sent();
  m_page.Run(u"fromAppWaitPlay( {forceFocus:1,ID:7} );");
  EXPECT_EQ(Sent(), (Commands{u"received,7"}));
  m_surface.RunTimers();
  EXPECT_EQ(Sent(), (Commands{u"startPlay"}));

  m_page.Loaded(START);
  Sent();
  m_page.Run(u"fromAppWaitPlay( {forceFocus:0,ID:7} );");
  Sent();
  // Being visible is not enough: the page must see the window hidden and then shown. The first two
  // rounds find it shown, the next two hidden, the fifth shown again, and only the round after
  // that sends startPlay.
  for (const bool shown : {true, true, false, false, true}) {
    m_surface.shown = shown;
    m_surface.RunTimers();
    EXPECT_EQ(Sent(), Commands{});
  }
  m_surface.RunTimers();
  EXPECT_EQ(Sent(), (Commands{u"startPlay"}));
}

TEST_F(ScriptedPageTest, ThePagesTimersEndWithItsDocument) {
  Publish(ACCEPTING);
  m_page.Loaded(START);
  m_page.Run(u"fromAppWaitPlay( {forceFocus:1,ID:7} );");
  // The play timer of the first document is still queued here. It does run below, but must send
  // nothing into the document that replaced its own.
  m_page.Loaded(START);
  Sent();
  m_surface.RunTimers();
  EXPECT_EQ(Sent(), Commands{});
}

}  // namespace
}  // namespace orvyn::launcher
