// The program's calls to the page: their exact texts, pacing, permission, acknowledgements and
// the page navigation.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "launcher/core/launcher_messages.h"
#include "launcher/core/page_text.h"
#include "launcher/core/peer_link_state.h"
#include "launcher/window/tests/window_fakes.h"
#include "suite/messaging/message_box_request.h"
#include "testsupport/wait_until.h"

namespace orvyn::launcher {
namespace {

using testing::U16;
using testing::WindowFixture;

// The tests queue calls in a window built on fakes, move a hand-driven clock and compare the exact
// texts that come out. A call goes from a Send method into the queue that PendingCalls shows, and
// SendQueuedPageCalls later hands it to the fake browser, which keeps it in its scripts with a
// semicolon added. It leaves only when the page has given its permission, the browser is not busy,
// the publisher's document is shown and the pause of the call before it is over. Expected id,
// resume state and open question live in the window, so the steps of one test build on each other.
class PageCallsTest : public ::testing::Test, public WindowFixture {
 protected:
  // The closing flag is set through a free function and outlives the fixture. It is cleared on
  // both sides of a test, because left set it would end the waits of the next one.
  void SetUp() override { SetClosing(false); }
  void TearDown() override { SetClosing(false); }

  // Gives the newest waiting call, or an empty text when nothing waits. An answer that replaces an
  // older one of its kind keeps the older one's place, so it is found here only if nothing was
  // queued behind it.
  std::u16string Last() {
    const auto calls = window->PendingCalls();
    return calls.empty() ? u"" : calls.back().m_text;
  }
  // Needs at least one waiting call, since taking the back of an empty list is undefined.
  float LastPause() { return window->PendingCalls().back().m_pauseSeconds; }
  // The clock moves before the send, so a pause that ends within this step already lets the next
  // call go. One tick sends one call at most.
  void Tick(uint32_t advanceMs = 33) {
    clock.AdvanceMs(advanceMs);
    window->SendQueuedPageCalls();
  }
};

// The page never gives its permission here, so nothing leaves the queue and the newest entry is
// the call just made. The cases share one window and run in order: ids and resume states carry
// over from one to the next.
TEST_F(PageCallsTest, EveryCallHasItsExactTextIdResumeStateAndPause) {
  // The region must be set before the cases run, as the warning and the service reminder write it
  // into their texts.
  context.SetBootValue(foundation::BOOT_KEY_REGION, 2);
  window->SetResumeVersion(u"Updating orvyn - 2024.01.01");
  struct Case {
    std::function<void()> send;
    std::u16string text;
    // A call without an id leaves the id already waited for in place: the progress report sent
    // after the download's start still finds 2 expected.
    uint32_t expectedId;  // 0: none expected
    float pause;
    int resumeState;  // -1: unchanged
  };
  // Two pairs differ in one thing only. The wait for the play changes its forceFocus from 1 to 0
  // and keeps id, pause and resume state, while the service agreement keeps its text and changes
  // the resume state, 3 for true and 1 for false. The session is empty because nobody has signed
  // in.
  const Case cases[] = {
      {[&] { window->SendStartVersionCheck(u"{ID:1}"); }, u"fromAppStartVersionCheck( {ID:1} )", 1,
       1.0f, 4},
      {[&] { window->SendStartDownload(u"{version:\"v\",ID:2}"); },
       u"fromAppStartDownload( {version:\"v\",ID:2} )", 2, 1.0f, 1},
      {[&] { window->SendDownloadProgress(u"{progress: 1.00}"); },
       u"fromAppDownloadProgress( {progress: 1.00} )", 0, 0.0f, -1},
      {[&] { window->SendStartInstall(u"{ID:3}"); }, u"fromAppStartInstall( {ID:3} )", 3, 1.0f, 2},
      {[&] { window->SendInstallProgress(u"{}"); }, u"fromAppInstallProgress( {} )", 0, 0.0f, -1},
      {[&] { window->SendWaitPlay(true); }, u"fromAppWaitPlay( {forceFocus:1,ID:6} )", 6, 2.0f, 3},
      {[&] { window->SendWaitPlay(false); }, u"fromAppWaitPlay( {forceFocus:0,ID:6} )", 6, 2.0f, 3},
      {[&] { window->SendStartFileCheck(u"{ID:4}"); }, u"fromAppStartFileCheck( {ID:4} )", 4, 1.0f,
       -1},
      {[&] { window->SendFileCheckProgress(u"{progress:'1.00'}"); },
       u"fromAppFileCheckProgress( {progress:'1.00'} )", 0, 0.0f, -1},
      {[&] { window->SendFileCheckFinished(u"{result:0,ID:5}"); },
       u"fromAppFinishedFileCheck( {result:0,ID:5} )", 5, 0.0f, -1},
      {[&] { window->SendServiceAgreement(true); },
       u"fromAppServiceAgreement( {zul_sessid:\"\",ID:10} )", 10, 0.0f, 3},
      {[&] { window->SendServiceAgreement(false); },
       u"fromAppServiceAgreement( {zul_sessid:\"\",ID:10} )", 10, 0.0f, 1},
      {[&] { window->SendWarning(); }, u"fromAppWarn( {zul_sessid:\"\",region:2} )", 0, 0.0f, -1},
      {[&] { window->SendExpansionAgreement(); }, u"fromAppExAgree( {notAgreedExEulas:\"\"} )", 13,
       0.0f, -1},
      {[&] { window->SendSoftkeyState(7); }, u"fromAppSoftkey( {state:7,ID:11} )", 11, 0.0f, -1},
      {[&] { window->SendServiceReminder(); }, u"fromAppSvcRmd( {region:2} )", 0, 0.0f, -1},
      {[&] { window->SendLoginUrlToPage(); },
       u"fromAppLoginUrl( 'https://127.0.0.1:4443/account/content/orvynlogin' )", 0, 0.0f, -1},
  };
  for (const Case& c : cases) {
    // Both values are read before the call, so that a case marked as unchanged is compared with
    // what the former case left and not with a fixed number.
    const uint32_t resumeBefore = window->ResumeState();
    const uint32_t expectedBefore = window->ExpectedCallId();
    c.send();
    EXPECT_EQ(Last(), c.text);
    EXPECT_FLOAT_EQ(LastPause(), c.pause) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(window->ExpectedCallId(), c.expectedId != 0 ? c.expectedId : expectedBefore);
    EXPECT_EQ(window->ResumeState(),
              c.resumeState >= 0 ? static_cast<uint32_t>(c.resumeState) : resumeBefore);
  }
}

TEST_F(PageCallsTest, TheResumeInfoHasItsShortAndItsLongForm) {
  // The quotes in the version show the escaping: in the call each of them must stand behind a
  // backslash, or it would end the text early.
  window->SetResumeVersion(u"Updating orvyn - \"2024\"");
  struct Case {
    uint32_t state;
    std::u16string text;
    float pause;
  };
  // States 1, 2 and 4 carry the version, states 0, 3 and 6 do not. State 0 is also the only one
  // here without a pause.
  const Case cases[] = {
      {0, u"fromAppResumeInfo( {state:0,ID:9} )", 0.0f},
      {3, u"fromAppResumeInfo( {state:3,ID:9} )", 2.0f},
      {6, u"fromAppResumeInfo( {state:6,ID:9} )", 2.0f},
      {2, u"fromAppResumeInfo( {state:2,version:\"Updating orvyn - \\\"2024\\\"\",ID:9} )", 2.0f},
      {1, u"fromAppResumeInfo( {state:1,version:\"Updating orvyn - \\\"2024\\\"\",ID:9} )", 2.0f},
      {4, u"fromAppResumeInfo( {state:4,version:\"Updating orvyn - \\\"2024\\\"\",ID:9} )", 2.0f},
  };
  for (const Case& c : cases) {
    // The navigation is what stores the resume state that the next call reports. The answer of the
    // round before is still waiting and is replaced where it stands; with no other kind queued it
    // is the newest entry all the same.
    window->NavigateToPage(PAGE_BLANK, c.state);
    window->SendResumeInfo();
    EXPECT_EQ(Last(), c.text);
    EXPECT_FLOAT_EQ(LastPause(), c.pause);
    EXPECT_EQ(window->ExpectedCallId(), CALL_ID_RESUME_INFO);
  }
}

// The answer is built once per change: an expansion installed behind the launcher's back shows
// only after an event that may have installed it, every other change at once.
TEST_F(PageCallsTest, TheConfigurationAnswerIsBuiltAgainAfterEachChangeThatMayAlterIt) {
  const struct {
    const char* change;
    // Runs between the second and the third answer, so the third shows whether this event made the
    // window look at the installed expansions again.
    std::function<void()> event;  // after an expansion was installed
    bool shown;                   // the next answer lists it
  } cases[] = {
      {"no event", [] {}, false},
      {"a setting", [&] { context.SetBootValue(foundation::BOOT_KEY_DX11_ENABLED, 0); }, true},
      {"a configuration loaded", [&] { context.LoadBootConfig(); }, true},
      {"a sign-in", [&] { window->DispatchPageCommand(u"login,auth,ok,0,S,maxex,3"); }, true},
      {"a new page", [&] { window->NavigateToPage(PAGE_START, RESUME_START); }, true},
      {"an update's start", [&] { window->SendStartDownload(u"{}"); }, true},
      {"an install's start", [&] { window->SendStartInstall(u"{}"); }, true},
      {"the wait for the play", [&] { window->SendWaitPlay(false); }, true},
      {"a file check", [&] { window->SendFileCheckFinished(u"{}"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    // Bit 0 stands for expansion 1 and bit 1 for expansion 2, so 0b1 is listed as "1" and 0b11 as
    // "1,2".
    environment.installedMask = 0b1;
    // A navigation makes the next answer be built anew. Without it the list "1,2" of the former
    // case could still be in use and the check below would fail.
    window->NavigateToPage(PAGE_BLANK, RESUME_START);
    window->SendConfigToPage();
    // The configuration is the first call ever queued in this test and later ones take its place,
    // so it stays at the front whatever the events add behind it.
    ASSERT_NE(window->PendingCalls().front().m_text.find(u"installedExVersions:\"1\""),
              std::u16string::npos);
    environment.installedMask = 0b11;
    // The expansion is installed by now, but nothing has told the window. This answer comes before
    // the event, so that the event has a kept answer to make stale.
    window->SendConfigToPage();
    c.event();
    window->SendConfigToPage();
    // Some events queue calls of their own behind the configuration, such as the download's start,
    // so the answer is looked up by its name and not taken from the back.
    std::u16string answer;
    for (const PendingPageCall& call : window->PendingCalls()) {
      if (call.m_text.rfind(u"fromAppConfig", 0) == 0)
        answer = call.m_text;
    }
    EXPECT_EQ(answer.find(u"installedExVersions:\"1,2\"") != std::u16string::npos, c.shown)
        << std::string(answer.begin(), answer.end());
  }
}

TEST_F(PageCallsTest, TheConfigurationCallDescribesTheInstallAndTheLogin) {
  context.SetBootValue(foundation::BOOT_KEY_LANGUAGE, 3);
  context.SetBootValue(foundation::BOOT_KEY_REGION, 3);
  context.SetBootValue(foundation::BOOT_KEY_EULA_AGREEMENT, 1);
  // Bits 0 and 2 are expansions 1 and 3, the same two that are installed below, so the agreement
  // of 1 stands in the first call.
  context.SetBootValue(foundation::BOOT_KEY_EULA_AGREEMENT_EX_BIT_ARRAY32, 0b101);
  context.SetBootValue(foundation::BOOT_KEY_STARTUP_COMPLETED, 1);
  context.SetBootValue(foundation::BOOT_KEY_SKIP_CONFIRM_EXPANSION_INSTALL_DIALOG_ID, 4);
  environment.installedMask = 0b101;
  environment.trialExists = true;
  window->SendConfigToPage();
  // Language 3 is written as "fr", and the installed mask 0b101 as "1,3". The maxex of -1 is what
  // the page is told before any sign-in.
  EXPECT_EQ(Last(),
            u"fromAppConfig( {lang:\"fr\",region:3,eula:1,startup:1,issteam:0,query:\"none\","
            u"ver:\"2012.01.01.0000.0001(r1234)\",skip_confirm_expansion_install_dialog:\"4\",  "
            u"installedExVersions:\"1,3\",  dx11available:\"0\",  dx11enabled:\"0\",maxex:\"-1\","
            u"characreation:\"1\"} )");
  // Sending the configuration also leaves its region with the environment. The second call below
  // shows that this is the corrected region, 2, and not the stored 4.
  EXPECT_EQ(environment.patchRegion, 3);

  // An installed expansion not yet agreed to takes the agreement back; a region of 4 or more is 2.
  environment.installedMask = 0b111;
  context.SetBootValue(foundation::BOOT_KEY_REGION, 4);
  // With this value at 2 the call says characreation 0, where it said 1 before.
  context.SetBootValue(foundation::BOOT_KEY_STARTUP_CHARA_CREATION, 2);
  window->SendConfigToPage();
  const std::u16string second = Last();
  // Installed 0b111 against agreed 0b101 leaves expansion 2 without agreement, so eula is 0
  // although the stored agreement is still 1.
  EXPECT_NE(second.find(u"region:2,eula:0,"), std::u16string::npos);
  EXPECT_NE(second.find(u"installedExVersions:\"1,2,3\""), std::u16string::npos);
  EXPECT_NE(second.find(u"characreation:\"0\""), std::u16string::npos);
  EXPECT_EQ(environment.patchRegion, 2);
}

TEST_F(PageCallsTest, TextsFromOutsideStayTextsInTheCall) {
  // The text closes the string, the object and the call, begins another call, and ends with a
  // backslash, a line feed and the line separator U+2028, which older JavaScript does not accept
  // inside a string.
  const std::u16string hostile = u"\"});window.external.user('requestExit');({\"\\\n\u2028";
  // The session text of the login is what the service agreement later writes as zul_sessid, so
  // this is how an outside text gets into a call.
  window->OnLoginSucceeded(false, hostile, 1, 2, 1, 0);
  window->SendServiceAgreement(true);
  std::u16string expected = u"fromAppServiceAgreement( {zul_sessid:\"";
  // The expected text uses the same escaping function as the program, so the comparison proves
  // only that the text went through it. The two searches after it check the escaping itself:
  // neither the quoted command nor a bare line feed may be left.
  AppendScriptString(expected, hostile);
  expected += u"\",ID:10} )";
  EXPECT_EQ(Last(), expected);
  EXPECT_EQ(Last().find(u"'requestExit');"), std::u16string::npos);
  EXPECT_EQ(Last().find(u'\n'), std::u16string::npos);
}

// The launch mode the environment gives is taken as it is, and reaches the page as a text.
TEST(PageCallsOfALaunchMode, ALaunchModeOfAnyCharactersStaysATextInTheCall) {
  // The launch mode is given when the fixture is made, so this test builds its own instead of
  // using the shared one.
  WindowFixture page("127.0.0.1:4443", "x\"}); alert(1);//\\");
  page.window->SendConfigToPage();
  const auto calls = page.window->PendingCalls();
  ASSERT_FALSE(calls.empty());
  // The quote gets a backslash and the final backslash is doubled, so the string ends where the
  // program ends it. The alert is still in the text, but only as characters between the quotes.
  EXPECT_NE(calls.back().m_text.find(u",query:\"x\\\"}); alert(1);//\\\\\",ver:"),
            std::u16string::npos)
      << std::string(calls.back().m_text.begin(), calls.back().m_text.end());
}

TEST_F(PageCallsTest, NothingLeavesBeforeThePermissionThenOneCallPerTickWithItsPause) {
  // Three calls of different kinds, so none takes another's place. The first carries the pause
  // that the later part of the test measures.
  window->SendStartVersionCheck(u"{ID:1}");  // pause 1 s
  window->SendDownloadProgress(u"{a:1}");    // pause 0
  window->SendInstallProgress(u"{a:2}");
  // Five ticks would be enough to send three calls if the permission were not needed.
  for (int i = 0; i < 5; ++i)
    Tick();
  EXPECT_TRUE(browser.scripts.empty());
  EXPECT_EQ(window->PendingCalls().size(), 3u);

  window->DispatchPageCommand(u"permissionFromApp,1");
  Tick();
  ASSERT_EQ(browser.scripts.size(), 1u);
  // The script is the queued text with a semicolon added; the queue itself holds the text without
  // it.
  EXPECT_EQ(browser.scripts[0], u"fromAppStartVersionCheck( {ID:1} );");
  // The one-second pause holds the next call back.
  int ticks = 0;
  // The limit of 100 turns a call that never leaves into a failed check instead of an endless
  // loop. 1000 ms divided by 33 ms is about 30.3 ticks, which the bounds of 29 and 32 enclose with
  // room for rounding.
  while (browser.scripts.size() == 1 && ticks < 100) {
    Tick();
    ++ticks;
  }
  // About a second of 33 ms ticks.
  EXPECT_GE(ticks, 29);
  EXPECT_LE(ticks, 32);
  ASSERT_EQ(browser.scripts.size(), 2u);
  EXPECT_EQ(browser.scripts[1], u"fromAppDownloadProgress( {a:1} );");
  // While the page loads nothing leaves.
  browser.busy = true;
  Tick();
  Tick();
  EXPECT_EQ(browser.scripts.size(), 2u);
  browser.busy = false;
  // Taking the permission back keeps the front call queued.
  window->DispatchPageCommand(u"permissionFromApp,0");
  Tick();
  EXPECT_EQ(browser.scripts.size(), 2u);
  // The one call left is the install report, which neither the busy browser nor the withdrawn
  // permission has dropped.
  EXPECT_EQ(window->PendingCalls().size(), 1u);
  window->DispatchPageCommand(u"permissionFromApp,1");
  Tick();
  ASSERT_EQ(browser.scripts.size(), 3u);
  EXPECT_EQ(browser.scripts[2], u"fromAppInstallProgress( {a:2} );");
  EXPECT_TRUE(window->PendingCalls().empty());
}

TEST_F(PageCallsTest, AStormOfRequestsLeavesOneWaitingAnswerOfEachWithItsNewestText) {
  // The page asks without end while it has not given its permission, and the worker reports
  // progress meanwhile: what waits is one answer of each request, where the first of it waited,
  // and every report and soft-key state.
  const std::u16string requests[] = {u"requestConfig", u"requestResumeInfo", u"svcrmd",
                                     u"requestLoginUrl"};
  // 20000 rounds of four requests make 80000 commands. If each queued its own answer, the queue
  // would grow by as many entries while the page withholds its permission.
  for (int round = 0; round < 20000; ++round) {
    for (const std::u16string& request : requests)
      window->DispatchPageCommand(request);
    // True in rounds 0 and 10000 only, which gives two reports of one kind with different numbers.
    if (round % 10000 == 0)
      window->SendDownloadProgress(u"{n:" + U16(std::to_string(round)) + u"}");
  }
  window->DispatchPageCommand(u"softkey,1");
  window->DispatchPageCommand(u"softkey,4");
  // The language changes after the storm, so the next request must put a new text into the place
  // the first configuration answer took.
  context.SetBootValue(foundation::BOOT_KEY_LANGUAGE, 3);
  window->DispatchPageCommand(u"requestConfig");
  window->SendStartVersionCheck(u"{ID:1}");

  const auto calls = window->PendingCalls();
  std::vector<std::u16string> kinds;
  for (const PendingPageCall& call : calls)
    kinds.push_back(call.m_text.substr(0, call.m_text.find(u'(')));
  // The four answers stand where round 0 queued them. Then come the two reports, the two soft-key
  // states and the version check, nine in all; the late configuration request has added no tenth.
  EXPECT_EQ(kinds, (std::vector<std::u16string>{
                       u"fromAppConfig", u"fromAppResumeInfo", u"fromAppSvcRmd", u"fromAppLoginUrl",
                       u"fromAppDownloadProgress", u"fromAppDownloadProgress", u"fromAppSoftkey",
                       u"fromAppSoftkey", u"fromAppStartVersionCheck"}));
  ASSERT_EQ(calls.size(), 9u);
  EXPECT_EQ(calls[0].m_text.rfind(u"fromAppConfig( {lang:\"fr\"", 0), 0u);
  EXPECT_EQ(calls[4].m_text, u"fromAppDownloadProgress( {n:0} )");
  EXPECT_EQ(calls[5].m_text, u"fromAppDownloadProgress( {n:10000} )");
  EXPECT_EQ(calls[6].m_text, u"fromAppSoftkey( {state:1,ID:11} )");
  EXPECT_EQ(calls[7].m_text, u"fromAppSoftkey( {state:4,ID:11} )");
  // The version check was the last call with an id to be queued, so its id replaced those of the
  // answers and soft-key states before it.
  EXPECT_EQ(window->ExpectedCallId(), CALL_ID_VERSION_CHECK);

  // Once permitted, the call queued after the storm leaves on the ninth tick.
  window->DispatchPageCommand(u"permissionFromApp,1");
  int ticks = 0;
  while (window->PendingCalls().size() > 0 && ticks < 1000) {
    Tick(2000);  // past any pause
    ++ticks;
  }
  EXPECT_EQ(ticks, 9);
  EXPECT_EQ(browser.scripts.size(), 9u);
}

// Reports of the same kind are not merged as answers to requests are, for each tells of a
// different moment. Only an exact repeat of a waiting call is left out, so five reports give four
// scripts.
TEST_F(PageCallsTest, ReportsAndQuestionsOfOneKindAllReachThePageInOrder) {
  window->SendDownloadProgress(u"{n:1}");
  window->SendDownloadProgress(u"{n:2}");
  window->SendInstallProgress(u"{m:1}");
  window->SendDownloadProgress(u"{n:3}");
  window->SendDownloadProgress(u"{n:3}");  // the same call again adds nothing
  window->DispatchPageCommand(u"permissionFromApp,1");
  for (int i = 0; i < 10 && !window->PendingCalls().empty(); ++i)
    Tick(2000);
  EXPECT_EQ(browser.scripts,
            (std::vector<std::u16string>{
                u"fromAppDownloadProgress( {n:1} );", u"fromAppDownloadProgress( {n:2} );",
                u"fromAppInstallProgress( {m:1} );", u"fromAppDownloadProgress( {n:3} );"}));
}

TEST_F(PageCallsTest, ANewerCallQueuedWhileItsKindRunsStaysForTheNextTick) {
  window->DispatchPageCommand(u"permissionFromApp,1");
  window->SendDownloadProgress(u"{n:1}");
  // The worker reports again while the tick runs the waiting report in the page.
  browser.onScript = [&] {
    // Clears itself first, so that only the first script adds a report. Otherwise running the
    // second report would queue one more, and the queue would not be empty at the end.
    browser.onScript = nullptr;
    window->SendDownloadProgress(u"{n:2}");
  };
  Tick();
  // The new report arrives while the old one is being run. Taking the finished call out of the
  // queue must not take this one with it.
  ASSERT_EQ(window->PendingCalls().size(), 1u);
  EXPECT_EQ(window->PendingCalls()[0].m_text, u"fromAppDownloadProgress( {n:2} )");
  Tick();
  EXPECT_EQ(browser.scripts, (std::vector<std::u16string>{u"fromAppDownloadProgress( {n:1} );",
                                                          u"fromAppDownloadProgress( {n:2} );"}));
  EXPECT_TRUE(window->PendingCalls().empty());
}

TEST_F(PageCallsTest, APageLoadedWhileAQuestionIsOpenIsAskedItAgainUntilItIsAnswered) {
  struct Case {
    const char* name;
    std::function<void()> ask;
    std::u16string call;  // how the question's call begins
    uint32_t callId;      // 0: the question carries none
    std::u16string answer;
  };
  // The first three cases end with the page's own answer. The last has none and stands for a
  // question the program gives up itself.
  const Case cases[] = {
      {"warning", [&] { window->SendWarning(); }, u"fromAppWarn( ", 0, u"warnend"},
      {"licence", [&] { window->SendExpansionAgreement(); }, u"fromAppExAgree( ",
       CALL_ID_EXPANSION_AGREEMENT, u"eulaExOk"},
      {"terms", [&] { window->SendServiceAgreement(false); }, u"fromAppServiceAgreement( ",
       CALL_ID_SERVICE_AGREEMENT, u"login,svcagr"},
      {"forgotten", [&] { window->SendExpansionAgreement(); }, u"fromAppExAgree( ",
       CALL_ID_EXPANSION_AGREEMENT, u""},
  };
  // Cuts each call after the bracket and the space behind it, which gives the same form as the
  // beginnings in the table.
  const auto kinds = [&] {
    std::vector<std::u16string> texts;
    for (const PendingPageCall& call : window->PendingCalls())
      texts.push_back(call.m_text.substr(0, call.m_text.find(u'(') + 2));
    return texts;
  };
  // A step of 3000 ms is longer than the longest pause used here, 2 seconds, so one call leaves
  // per tick.
  const auto drain = [&] {
    for (int i = 0; i < 10 && !window->PendingCalls().empty(); ++i)
      Tick(3000);
  };
  window->DispatchPageCommand(u"permissionFromApp,1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.ask();
    drain();  // the page showed it
    ASSERT_EQ(browser.scripts.back().rfind(c.call, 0), 0u);
    // The page loads again (it asks for its resume state once loaded), twice before the calls
    // leave: it is asked once more, after its resume state.
    window->DispatchPageCommand(u"requestResumeInfo");
    window->DispatchPageCommand(u"requestResumeInfo");
    // Two requests leave one resume answer and one question, in that order: the page must know its
    // state before it is asked.
    EXPECT_EQ(kinds(), (std::vector<std::u16string>{u"fromAppResumeInfo( ", c.call}));
    // The question is queued after the resume answer, so its id is the one waited for. The warning
    // has no id and leaves the 9 of the resume answer in place.
    EXPECT_EQ(window->ExpectedCallId(), c.callId != 0 ? c.callId : CALL_ID_RESUME_INFO);
    drain();
    EXPECT_EQ(browser.scripts.back().rfind(c.call, 0), 0u);
    // Answered (or no more waited for), it is not asked again.
    if (c.answer.empty())
      window->ForgetQuestion();
    else
      window->DispatchPageCommand(c.answer, browser.lastCall);
    EXPECT_EQ(window->OpenQuestion(), QUESTION_NONE);
    window->DispatchPageCommand(u"requestResumeInfo");
    // With the question closed, the same request brings the resume answer alone.
    EXPECT_EQ(kinds(), std::vector<std::u16string>{u"fromAppResumeInfo( "});
    drain();
  }
}

// The permission has been given, yet the call stays queued while the browser shows some other
// document. It is kept and not dropped, so it leaves on the first tick after the publisher's page
// is back.
TEST_F(PageCallsTest, ACallForAPageThatIsNotThePublishersWaits) {
  window->DispatchPageCommand(u"permissionFromApp,1");
  window->SendServiceAgreement(true);
  browser.publisherDocument = false;
  Tick();
  EXPECT_EQ(window->PendingCalls().size(), 1u);
  browser.publisherDocument = true;
  Tick();
  EXPECT_TRUE(window->PendingCalls().empty());
}

TEST_F(PageCallsTest, AWaitEndsOnlyWithItsOwnIdFromWhicheverThreadItComes) {
  // The waits below run in a real second thread, so this window gets a sleeper of its own and
  // takes its other fakes from the fixture made next.
  testing::ShortRealSleeper realSleeper;
  WindowFixture waiting;
  LauncherWindowSeams seams{waiting.browser,
                            waiting.messenger,
                            waiting.processes,
                            waiting.context,
                            waiting.environment,
                            suite::PublisherAddresses::FromText("127.0.0.1:4443"),
                            "",
                            waiting.clock,
                            realSleeper,
                            nullptr};
  LauncherWindow page(seams, "v", "none");
  page.SendWaitPlay(false);  // expects 6
  std::atomic<bool> ended{false};
  std::thread worker([&] {
    page.WaitForPageAcknowledge();
    ended = true;
  });
  // The wait is for 6, so an acknowledgement of 5 must not end it. The short sleep after it gives
  // a wrong end the time to show.
  page.DispatchPageCommand(u"received,5");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(ended.load());
  page.DispatchPageCommand(u"received,6");
  worker.join();
  EXPECT_TRUE(ended.load());
  // A finished wait clears both ids, so an old acknowledgement cannot answer the next call.
  EXPECT_EQ(page.ExpectedCallId(), 0u);
  EXPECT_EQ(page.ReceivedCallId(), 0u);

  // Closing ends every wait, and so does the launcher's end asked for (a page that could not be
  // shown, which will never answer).
  const struct {
    const char* name;
    std::function<void(testing::FakeWorker&)> end;
  } ends[] = {
      {"closing", [](testing::FakeWorker&) { SetClosing(true); }},
      {"exit asked for", [](testing::FakeWorker& worker) { worker.state = WORKER_EXIT; }},
  };
  for (const auto& end : ends) {
    SCOPED_TRACE(end.name);
    // The round before ended with the flag set, which would end this round's waits at once.
    SetClosing(false);
    testing::FakeWorker control;
    const testing::ScopedWorker scoped(control);
    // The call gives the first wait an id to wait for, and the navigation leaves the resume state
    // unacknowledged for the second. The thread goes through both, so the end must release one
    // after the other.
    page.SendStartVersionCheck(u"{}");
    page.NavigateToPage(PAGE_START, RESUME_START);
    // Inside the loop this name hides the fixture of the same name above.
    std::atomic<bool> waiting{true};
    std::thread worker([&] {
      page.WaitForPageAcknowledge();
      page.WaitForResumeAcknowledge();
      waiting = false;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(waiting.load());
    end.end(control);
    // A failure here does not leave the test, so the join below is still reached. Destroying a
    // thread that was not joined would end the whole test program.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !waiting.load(); }))
        << "the wait goes on after the end";
    SetClosing(true);  // ends it at last, whatever it waits for
    worker.join();
  }
  SetClosing(false);
}

TEST_F(PageCallsTest, TheResumeAcknowledgementIsTheIdNine) {
  // Loading a page takes back the acknowledgement of the resume state until the new page has sent
  // its 9.
  window->NavigateToPage(PAGE_START, RESUME_INSTALL);
  EXPECT_FALSE(window->IsResumeAcknowledged());
  window->DispatchPageCommand(u"received,9");
  EXPECT_TRUE(window->IsResumeAcknowledged());
  window->WaitForResumeAcknowledge();  // returns at once
  // A text that is no number counts as 0, and it replaces the 9 received before.
  window->DispatchPageCommand(u"received,x");
  EXPECT_EQ(window->ReceivedCallId(), 0u);
}

TEST_F(PageCallsTest, PagesAreTheBlankTheStartAndTheLoginPageAndNoOther) {
  context.SetBootValue(foundation::BOOT_KEY_LANGUAGE, 2);
  context.SetBootValue(foundation::BOOT_KEY_REGION, 1);
  window->NavigateToPage(PAGE_START, RESUME_VERSION_CHECK);
  window->NavigateToPage(PAGE_BLANK, 0);
  window->NavigateToPage(PAGE_LOGIN, 0);
  ASSERT_EQ(browser.navigations.size(), 3u);
  // Language 2 becomes "de" in the address, and the time is given to the hour.
  EXPECT_EQ(browser.navigations[0],
            u"https://127.0.0.1:4443/version_4_0_win/index.html?rc_lang=de&time=2025-12-31-23");
  EXPECT_EQ(browser.navigations[1], u"about:blank");
  EXPECT_EQ(browser.navigations[2], u"https://127.0.0.1:4443/account/content/orvynlogin");

  int textId = 0;
  int captionId = 0;
  messenger.onSend = [&](const testing::FakeMessenger::Message& m) -> platform::LResult {
    if (m.message == WM_LAUNCHER_ERROR_BOX_REQUEST) {
      const auto* request = reinterpret_cast<const suite::MessageBoxRequest*>(m.wParam);
      textId = request->m_textId;
      captionId = request->m_captionId;
    }
    return 0;
  };
  // 5 is none of the known pages: the browser stays where it is and an error box is asked for. The
  // resume state is stored all the same, as the last check shows.
  window->NavigateToPage(5, RESUME_INSTALL);
  EXPECT_EQ(browser.navigations.size(), 3u);
  EXPECT_EQ(textId, 11000);
  EXPECT_EQ(captionId, 407);
  EXPECT_EQ(window->ResumeState(), static_cast<uint32_t>(RESUME_INSTALL));
}

TEST_F(PageCallsTest, AFailedNavigationAsksForItsBoxThenForTheExit) {
  std::vector<uint32_t> messages;
  std::string shownTarget;
  int32_t shownStatus = 0;
  messenger.onSend = [&](const testing::FakeMessenger::Message& m) -> platform::LResult {
    messages.push_back(m.message);
    if (m.message == WM_LAUNCHER_MESSAGE_BOX_REQUEST) {
      const auto* request = reinterpret_cast<const suite::MessageBoxRequest*>(m.wParam);
      EXPECT_EQ(request->m_textId, 414);
      EXPECT_EQ(request->m_captionId, 413);
      // The box text takes two arguments, the status first and then the name of what failed. They
      // are read while the message is being handled.
      shownStatus = request->TextArguments()->At(0)->IntValue();
      shownTarget = std::string(request->TextArguments()->At(1)->TextView());
    }
    return 0;
  };
  window->OnNavigateError(u"https://127.0.0.1:4443/version_4_0_win/index.html", 404);
  // The order matters: the box has to be asked for before the exit, or the launcher could end
  // before the user has seen why.
  EXPECT_EQ(messages, (std::vector<uint32_t>{WM_LAUNCHER_MESSAGE_BOX_REQUEST, WM_LAUNCHER_EXIT}));
  EXPECT_EQ(shownStatus, 404);
  // The box names the kind of failure and not the address that was passed in.
  EXPECT_EQ(shownTarget, "HTTPS System Error");
  // The browser reports the same failure again, or another, while the launcher ends: no second
  // box.
  window->OnNavigateError(u"https://127.0.0.1:4443/version_4_0_win/index.html", 404);
  window->OnNavigateError(u"about:blank", -2146697208);
  EXPECT_EQ(messages, (std::vector<uint32_t>{WM_LAUNCHER_MESSAGE_BOX_REQUEST, WM_LAUNCHER_EXIT}));
}

// A question open while the browser shows a document that is not the publisher's and loads
// nothing has no page to answer it: after ten seconds so, the browser goes back to the start page
// (which asks it again once loaded), with no box. A page of the publisher's shown or loading, or
// no question, changes nothing, and a page of the publisher's shown meanwhile starts the ten
// seconds again.
TEST_F(PageCallsTest, AnOpenQuestionWithNoPageToAnswerItSendsTheBrowserBackToTheStartPage) {
  const std::u16string publisher = u"https://127.0.0.1:4443/version_4_0_win/index.html";
  const std::u16string start = u"https://127.0.0.1:4443/version_4_0_win/index.html?rc_lang=";
  std::vector<uint32_t> messages;
  messenger.onSend = [&](const testing::FakeMessenger::Message& m) -> platform::LResult {
    messages.push_back(m.message);
    return 0;
  };
  // Demands exactly one new navigation, so a browser sent back on several ticks would fail too.
  // Only the beginning of the address is compared, as language and time follow.
  const auto wentBack = [&](size_t navigationsBefore) {
    return browser.navigations.size() == navigationsBefore + 1 &&
           browser.navigations.back().rfind(start, 0) == 0;
  };
  struct Case {
    const char* name;
    bool asked;
    std::u16string shown;
    bool loading;
    bool back;
  };
  const Case cases[] = {
      {"the page left for another site", true, u"https://elsewhere.invalid/", false, true},
      {"the page left for an empty document", true, u"about:blank", false, true},
      {"the publisher's page", true, publisher, false, false},
      {"another site loading", true, u"https://elsewhere.invalid/", true, false},
      {"no question open", false, u"about:blank", false, false},
  };
  window->DispatchPageCommand(u"permissionFromApp,1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.asked)
      window->SendExpansionAgreement();
    browser.shown = c.shown;
    browser.busy = c.loading;
    const size_t before = browser.navigations.size();
    // The first tick notices the state and starts the count. 9500 ms later the browser must still
    // be where it was, and 500 ms more make the full ten seconds.
    Tick();
    Tick(9500);
    EXPECT_EQ(browser.navigations.size(), before);
    Tick(500);
    EXPECT_EQ(wentBack(before), c.back);
    EXPECT_TRUE(messages.empty());
    // Going back does not close the question. It has to stay open for the start page to be asked
    // it again.
    EXPECT_EQ(window->OpenQuestion(), c.asked ? QUESTION_EXPANSIONS : QUESTION_NONE);
    // The next case must begin without an open question, and the last one depends on it.
    window->ForgetQuestion();
  }
  // The publisher's page back for a moment: the ten seconds start again after it.
  browser.busy = false;
  window->SendExpansionAgreement();
  browser.shown = u"about:blank";
  const size_t before = browser.navigations.size();
  Tick();
  Tick(9000);
  browser.shown = publisher;
  // This tick sees the publisher's page and drops the 9000 ms counted so far. The next tick starts
  // from zero, so 9000 ms after it, more than 18 seconds after the first, nothing has happened
  // yet, and the last 1000 ms complete the ten seconds.
  Tick();
  browser.shown = u"about:blank";
  Tick();
  Tick(9000);
  EXPECT_EQ(browser.navigations.size(), before);
  Tick(1000);
  EXPECT_TRUE(wentBack(before));
  browser.shown = publisher;
}

TEST_F(PageCallsTest, TheBrowserIsMadeWithTheAgentAndThePublishersOriginsThenGoesToTheStart) {
  ASSERT_TRUE(window->CreateBrowser());
  EXPECT_EQ(browser.settings.userAgent, "OrvynAgent");
  // Both entries are kept even when they are equal, as they are with this fixture's address.
  EXPECT_EQ(browser.settings.allowedOrigins,
            (std::vector<std::string>{"https://127.0.0.1:4443", "https://127.0.0.1:4443"}));
  // The blank page is loaded first and the start page after it.
  ASSERT_EQ(browser.navigations.size(), 2u);
  EXPECT_EQ(browser.navigations[0], u"about:blank");
  EXPECT_EQ(browser.navigations[1].rfind(u"https://127.0.0.1:4443/version_4_0_win/index.html?", 0),
            0u);
  EXPECT_EQ(window->BrowserHostWindow(), 0x4004u);
  // A browser that cannot be made is reported to the caller by the return value.
  browser.createResult = false;
  EXPECT_FALSE(window->CreateBrowser());
}

}  // namespace
}  // namespace orvyn::launcher
