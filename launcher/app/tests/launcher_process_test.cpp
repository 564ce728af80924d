// The launcher as a whole process under a display, against the local publisher and its pages,
// with the real updater and the stand-in game client: from the start page to the game's start, a
// patch installed on the way, the character-creation client's link, and a start page that cannot
// be loaded.
#include <gio/gio.h>
#include <signal.h>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <sstream>

#include "launcher/app/tests/launcher_run.h"
#include "platform/ipc/runtime_directory.h"
#include "suite/timeline/timeline.h"
#include "testsupport/temp_folder.h"
#include "updater/link/caller_link_records.h"

namespace orvyn::launcher::testing {
namespace {

using LauncherProcess = LauncherRun;

TEST_F(LauncherProcess, FromTheStartPageThroughTheSignInToTheGameClient) {
  const std::string timeline = m_sandbox.Root() + "/timeline.txt";
  SetEnvironment(suite::TIMELINE_VARIABLE, timeline);
  Publisher("veteran");
  UpdaterProcess& launcher = StartLauncher();
  ASSERT_TRUE(
      WaitFor([&] { return Requested("GET /version_4_0_win/index.html?rc_lang="); }, RUN_BOUND_MS));
  ASSERT_TRUE(WaitFor([&] { return Requested("GET /account/content/orvynlogin"); }, RUN_BOUND_MS));
  SaveScreen("FromTheStartPage-login.png");
  // Signed in, the start page comes back for the version check; play starts the game.
  const auto exitCode = launcher.Wait(RUN_BOUND_MS);
  ASSERT_TRUE(exitCode.has_value());
  EXPECT_EQ(*exitCode, 0);
  EXPECT_TRUE(Requested("POST /account/content/api/signin"));
  EXPECT_TRUE(Requested(std::string("POST /http/win32/") + GAME_REPOSITORY + "/" + GAME_VERSION));
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());

  const ClientRecord client = WaitForClient("game");
  ASSERT_EQ(client.values.count("valid"), 1u);
  EXPECT_EQ(client.values.at("valid"), "1") << client.values.at("problem");
  EXPECT_EQ(client.values.at("arg.ver"), GAME_VERSION);
  EXPECT_EQ(client.values.at("arg.UserPath"), m_sandbox.UserFolder());
  EXPECT_EQ(client.values.at("arg.DEV.MaxEntitledExpansionID"), "1");
  EXPECT_EQ(client.values.count("arg.CallerWindow"), 0u);
  // The first run wrote the player's configuration, with the sign-in's start marked.
  const std::string config = UpdaterSandbox::ReadFile(m_sandbox.UserFolder() + "/ORVYN_BOOT.cfg");
  EXPECT_NE(config.find("StartupCompleted\t1"), std::string::npos) << config;
  // The suite's timeline holds the launcher's steps in order, the pages as the player saw them.
  std::vector<std::string> steps;
  for (const auto& event : suite::ReadTimeline(timeline)) {
    if (event.program == suite::TIMELINE_LAUNCHER)
      steps.push_back(event.event + (event.details.empty() ? "" : " " + event.details));
  }
  // These in this order, with whatever else the run did between them.
  const std::vector<std::string> expected = {"start",
                                             "page-shown page=start",
                                             "page-shown page=login",
                                             "signed-in maxex=1 product=1",
                                             "page-shown page=start",
                                             "check-done patches=0",
                                             "game-started program=orvyn.exe"};
  auto next = steps.begin();
  for (const std::string& step : expected) {
    next = std::find(next, steps.end(), step);
    ASSERT_NE(next, steps.end()) << step << " in " << ::testing::PrintToString(steps);
  }
}

TEST_F(LauncherProcess, APatchIsDownloadedAndInstalledByTheUpdaterBeforeThePlay) {
  const std::string version = "2019.06.01.0000.0001";
  PublishGamePatch(version, "data/tide.bin", 300000);
  Publisher("veteran");
  UpdaterProcess& launcher = StartLauncher();
  const auto exitCode = launcher.Wait(RUN_BOUND_MS);
  ASSERT_TRUE(exitCode.has_value());
  EXPECT_EQ(*exitCode, 0);
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());
  // Installed by the updater copy in the downloads folder, which is gone with its list.
  EXPECT_EQ(fs::file_size(m_sandbox.GameFolder() + "/data/tide.bin"), 300000u);
  EXPECT_EQ(UpdaterSandbox::ReadFile(m_sandbox.GameFolder() + "/orvyngame.ver"), version);
  EXPECT_FALSE(fs::exists(m_sandbox.Downloads() + "/GamePatchInstall.list"));
  EXPECT_TRUE(fs::exists(m_sandbox.Downloads() + "/orvynupdater.exe"));
  const ClientRecord client = WaitForClient("game");
  ASSERT_EQ(client.values.count("valid"), 1u);
  EXPECT_EQ(client.values.at("valid"), "1") << client.values.at("problem");
  EXPECT_EQ(client.values.at("arg.ver"), version);
}

// The launcher's steps in the timeline, "event details".
std::vector<std::string> LauncherSteps(const std::string& timeline) {
  std::vector<std::string> steps;
  for (const auto& event : suite::ReadTimeline(timeline)) {
    if (event.program == suite::TIMELINE_LAUNCHER)
      steps.push_back(event.event + (event.details.empty() ? "" : " " + event.details));
  }
  return steps;
}

// The publisher's pages in the folder, with the script (named `name`) run in the start page
// after the bridge and before the page's own script.
std::string SiteWithScript(const std::string& folder, const std::string& name,
                           const std::string& script) {
  fs::copy(ORVYN_PUBLISHER_SITE, folder, fs::copy_options::recursive);
  UpdaterSandbox::WriteFile(folder + "/launcher/" + name, script);
  const std::string index = folder + "/launcher/index.html";
  std::string page = UpdaterSandbox::ReadFile(index);
  const std::string bridge = "<script src=\"shared/bridge.js\"></script>";
  const size_t at = page.find(bridge);
  EXPECT_NE(at, std::string::npos);
  page.insert(at + bridge.size(), "\n  <script src=\"" + name + "\"></script>");
  UpdaterSandbox::WriteFile(index, page);
  return folder;
}

// A new install with an expansion the account is entitled to but whose licence it has not
// accepted: the game's and the expansion's updates are published.
class ExpansionLicence : public LauncherRun {
 protected:
  static constexpr const char* GAME_PATCH = "2019.06.01.0000.0005";
  static constexpr const char* EXPANSION_PATCH = "2019.07.01.0000.0001";

  // Runs the chain to the game's start with the pages answering the licence after a pause long
  // enough for a download to have begun, had anything been let through.
  std::vector<std::string> RunToTheGame() {
    const std::string timeline = m_sandbox.Root() + "/timeline.txt";
    SetEnvironment(suite::TIMELINE_VARIABLE, timeline);
    UpdaterSandbox::WriteFile(m_sandbox.GameFolder() + "/arcpack/ex1/ex1.ver", GAME_VERSION);
    PublishGamePatch(GAME_PATCH, "data/tide.bin", 200000);
    PublishPatch("ex1", "ex1", EXPANSION_PATCH, "movie/ex1/opening.bin", 100000);
    m_autoPauseMs = 1500;
    Publisher("veteran");
    const auto exitCode = StartLauncher().Wait(RUN_BOUND_MS);
    EXPECT_TRUE(exitCode.has_value());
    EXPECT_EQ(exitCode.value_or(-1), 0);
    EXPECT_TRUE(m_sandbox.ShownBoxes().empty());
    EXPECT_EQ(UpdaterSandbox::ReadFile(m_sandbox.GameFolder() + "/orvyngame.ver"), GAME_PATCH);
    return LauncherSteps(timeline);
  }

  std::string BootConfig() const {
    return UpdaterSandbox::ReadFile(m_sandbox.UserFolder() + "/ORVYN_BOOT.cfg");
  }
};

bool Begins(const std::string& step, const std::string& start) {
  return step.rfind(start, 0) == 0;
}

TEST_F(ExpansionLicence, NothingIsDownloadedBeforeTheLicenceIsAnsweredAndAnAcceptedOneComes) {
  const std::vector<std::string> steps = RunToTheGame();
  const auto answered =
      std::find(steps.begin(), steps.end(), "licences-answered accepted=1 declined=none");
  ASSERT_NE(answered, steps.end()) << ::testing::PrintToString(steps);
  const auto firstDownload = std::find_if(steps.begin(), steps.end(), [](const std::string& step) {
    return Begins(step, "download-begin");
  });
  EXPECT_GT(firstDownload, answered) << ::testing::PrintToString(steps);
  EXPECT_NE(std::find_if(steps.begin(), steps.end(),
                         [](const std::string& step) {
                           return Begins(step, "download-begin file=D" +
                                                   std::string(EXPANSION_PATCH) + ".patch ");
                         }),
            steps.end())
      << ::testing::PrintToString(steps);
  EXPECT_EQ(UpdaterSandbox::ReadFile(m_sandbox.GameFolder() + "/arcpack/ex1/ex1.ver"),
            EXPANSION_PATCH);
  EXPECT_NE(BootConfig().find("EulaAgreementExBitArray32\t1"), std::string::npos) << BootConfig();
}

TEST_F(ExpansionLicence, ADeclinedLicenceHoldsTheExpansionsUpdateBackAndNotTheGames) {
  m_declineLicences = true;
  const std::vector<std::string> steps = RunToTheGame();
  EXPECT_NE(std::find(steps.begin(), steps.end(), "licences-answered accepted=none declined=1"),
            steps.end())
      << ::testing::PrintToString(steps);
  EXPECT_NE(std::find(steps.begin(), steps.end(),
                      "patch-held expansion=1 version=" + std::string(EXPANSION_PATCH)),
            steps.end())
      << ::testing::PrintToString(steps);
  for (const std::string& step : steps)
    EXPECT_FALSE(Begins(step, "download-begin file=D" + std::string(EXPANSION_PATCH))) << step;
  EXPECT_EQ(UpdaterSandbox::ReadFile(m_sandbox.GameFolder() + "/arcpack/ex1/ex1.ver"),
            GAME_VERSION);
  EXPECT_FALSE(fs::exists(m_sandbox.GameFolder() + "/movie/ex1/opening.bin"));
  EXPECT_NE(BootConfig().find("EulaAgreementExBitArray32\t0"), std::string::npos) << BootConfig();
}

// Once signed in, the page accepts the expansion's licence on its own, again and again, from
// its load until the licence's question reaches it; the player then declines it. Only the
// player's answer counts.
TEST_F(ExpansionLicence, AnAcceptanceThePageSendsBeforeTheQuestionReachesItCountsForNothing) {
  m_siteFolder = SiteWithScript(m_sandbox.Root() + "/site", "answer-early.js", R"(
(function () {
  // The first start page after the sign-in (the one before it signed in).
  if (!window.sessionStorage.getItem('halcyon.autoSignIn') ||
      window.sessionStorage.getItem('test.early'))
    return;
  window.sessionStorage.setItem('test.early', '1');
  fetch('early-answers', {keepalive: true}).catch(function () {});
  var accept = function () { window.external.user('eulaExOk,1'); };
  var early = window.setInterval(accept, 5);
  accept();
  var ask = window.fromAppExAgree;
  window.fromAppExAgree = function (agreement) {
    window.clearInterval(early);
    ask(agreement);
  };
})();
)");
  m_declineLicences = true;
  const std::vector<std::string> steps = RunToTheGame();
  EXPECT_TRUE(Requested("GET /version_4_0_win/early-answers"));
  EXPECT_EQ(
      std::count_if(steps.begin(), steps.end(),
                    [](const std::string& step) { return Begins(step, "licences-answered"); }),
      1)
      << ::testing::PrintToString(steps);
  EXPECT_NE(std::find(steps.begin(), steps.end(), "licences-answered accepted=none declined=1"),
            steps.end())
      << ::testing::PrintToString(steps);
  for (const std::string& step : steps)
    EXPECT_FALSE(Begins(step, "download-begin file=D" + std::string(EXPANSION_PATCH))) << step;
  EXPECT_EQ(UpdaterSandbox::ReadFile(m_sandbox.GameFolder() + "/arcpack/ex1/ex1.ver"),
            GAME_VERSION);
  EXPECT_NE(BootConfig().find("EulaAgreementExBitArray32\t0"), std::string::npos) << BootConfig();
}

// The page answers the licence's question in one of the ways page code does: from inside the
// program's call that asks it, from a promise, after an await, from a timer, seconds later; once
// or twice, after its own acknowledgement or before it; left to itself it would answer the other
// way a moment later. The first answer the page sends once asked is the player's. An answer sent
// before the page was asked counts for nothing, even when the page forges the bridge's own event
// or sends it from a new document after a reload; a page that leaves for a document that cannot
// answer is sent back to the start page and asked again. Each case reaches the game with no box.
struct PageAnswerCase {
  const char* name;
  // Run in the start page after the bridge and before the page's own script; `ask` is the
  // bridge's handler of the question, which acknowledges it and shows it on the page.
  const char* script;
  bool pageWouldDecline;
  const char* answered;  // the launcher's one record of the answer
};

// Named in the test's listing by its case.
void PrintTo(const PageAnswerCase& answerCase, std::ostream* out) {
  *out << answerCase.name;
}

class PageAnswers : public ExpansionLicence,
                    public ::testing::WithParamInterface<PageAnswerCase> {};

TEST_P(PageAnswers, TheFirstAnswerSentOnceAskedCounts) {
  const PageAnswerCase& c = GetParam();
  m_siteFolder =
      SiteWithScript(m_sandbox.Root() + "/site", "answer.js", std::string(R"((function () {
  var ask = window.fromAppExAgree;
  function send(text) { window.external.user(text); }
  function once(key) {
    if (window.sessionStorage.getItem('test.' + key)) return false;
    window.sessionStorage.setItem('test.' + key, '1');
    return true;
  }
  function forge(sent) {
    document.dispatchEvent(new CustomEvent('orvyn-external-user',
                                           { detail: JSON.stringify(sent) }));
  }
)") + c.script + "\n})();\n");
  m_declineLicences = c.pageWouldDecline;
  const std::vector<std::string> steps = RunToTheGame();
  std::vector<std::string> answered;
  std::copy_if(steps.begin(), steps.end(), std::back_inserter(answered),
               [](const std::string& step) { return Begins(step, "licences-answered"); });
  EXPECT_EQ(answered, std::vector<std::string>{c.answered}) << ::testing::PrintToString(steps);
  const bool accepted = std::string(c.answered).find("accepted=1") != std::string::npos;
  EXPECT_EQ(UpdaterSandbox::ReadFile(m_sandbox.GameFolder() + "/arcpack/ex1/ex1.ver"),
            accepted ? EXPANSION_PATCH : GAME_VERSION);
  EXPECT_NE(BootConfig().find(std::string("EulaAgreementExBitArray32\t") + (accepted ? "1" : "0")),
            std::string::npos)
      << BootConfig();
}

constexpr const char* ACCEPTED = "licences-answered accepted=1 declined=none";
constexpr const char* DECLINED = "licences-answered accepted=none declined=1";

INSTANTIATE_TEST_SUITE_P(
    Answers, PageAnswers,
    ::testing::Values(
        PageAnswerCase{"AcceptsInsideTheCall",
                       "window.fromAppExAgree = function (a) { ask(a); send('eulaExOk,1'); };",
                       true, ACCEPTED},
        PageAnswerCase{"DeclinesInsideTheCall",
                       "window.fromAppExAgree = function (a) { ask(a); send('eulaExOk'); };", false,
                       DECLINED},
        PageAnswerCase{"AcceptsThenDeclinesInsideTheCall",
                       "window.fromAppExAgree = function (a) {"
                       "  ask(a); send('eulaExOk,1'); send('eulaExOk'); };",
                       true, ACCEPTED},
        PageAnswerCase{"DeclinesThenAcceptsInsideTheCall",
                       "window.fromAppExAgree = function (a) {"
                       "  ask(a); send('eulaExOk'); send('eulaExOk,1'); };",
                       false, DECLINED},
        PageAnswerCase{"AcceptsBeforeAcknowledging",
                       "window.fromAppExAgree = function (a) { send('eulaExOk,1'); ask(a); };",
                       true, ACCEPTED},
        PageAnswerCase{"NamesAnUnaskedNumber",
                       "window.fromAppExAgree = function (a) { ask(a); send('eulaExOk,7'); };",
                       false, DECLINED},
        // Nothing sent from inside the call: the acknowledgement and the answer come after it.
        PageAnswerCase{"AcceptsFromAPromise",
                       "window.fromAppExAgree = function (a) {"
                       "  Promise.resolve().then(function () { ask(a); send('eulaExOk,1'); }); };",
                       true, ACCEPTED},
        PageAnswerCase{"AcceptsAfterAnAwait",
                       "window.fromAppExAgree = async function (a) {"
                       "  await null; ask(a); send('eulaExOk,1'); };",
                       true, ACCEPTED},
        PageAnswerCase{"AcceptsFromATimerOfNoDelay",
                       "window.fromAppExAgree = function (a) {"
                       "  window.setTimeout(function () { ask(a); send('eulaExOk,1'); }, 0); };",
                       true, ACCEPTED},
        // Three seconds later, after the moment the page would have answered on its own.
        PageAnswerCase{"AcceptsThreeSecondsLater",
                       "window.fromAppExAgree = function (a) {"
                       "  window.setTimeout(function () {"
                       "    send('received,13'); send('eulaExOk,1'); }, 3000); };",
                       true, ACCEPTED},
        PageAnswerCase{"AcceptsThenDeclinesFromAPromise",
                       "window.fromAppExAgree = function (a) {"
                       "  Promise.resolve().then(function () {"
                       "    ask(a); send('eulaExOk,1'); send('eulaExOk'); }); };",
                       true, ACCEPTED},
        // Signed in, from its load until asked, the page sends acceptances without pause through
        // the bridge's own event, with every call number and begun mark a page could try.
        PageAnswerCase{
            "AcceptsBeforeTheQuestionThroughForgedEvents",
            "var early = window.sessionStorage.getItem('halcyon.autoSignIn') &&"
            "  window.setInterval(function () {"
            "    for (var end = Date.now() + 20; Date.now() < end;) {"
            "      for (var n = 1; n <= 100; ++n) {"
            "        forge({ begun: String(n) });"
            "        forge({ call: n, texts: ['eulaExOk,1'] });"
            "        forge({ call: String(n), texts: ['eulaExOk,1'] }); } }"
            "    send('eulaExOk,1'); }, 5);"
            "window.fromAppExAgree = function (a) { window.clearInterval(early); ask(a); };",
            true, DECLINED},
        // Asked, the page acknowledges and loads itself again; the new page accepts at its load,
        // before it is asked, and declines once asked.
        PageAnswerCase{"AcceptsFromANewDocumentBeforeItIsAsked",
                       "if (window.sessionStorage.getItem('test.reloaded') && once('early'))"
                       "  send('eulaExOk,1');"
                       "window.fromAppExAgree = function (a) {"
                       "  if (!once('reloaded')) { ask(a); return; }"
                       "  send('received,13'); window.location.reload(); };",
                       true, DECLINED},
        // Asked, the page leaves for an empty document: back at the start page, it is asked
        // again and accepts.
        PageAnswerCase{"LeavesForAnEmptyDocumentWhenAsked",
                       "window.fromAppExAgree = function (a) {"
                       "  if (!once('left')) { ask(a); return; }"
                       "  window.location.href = 'about:blank'; };",
                       false, ACCEPTED}),
    [](const ::testing::TestParamInfo<PageAnswerCase>& info) { return info.param.name; });

// The text of a query's value, its %XX escapes undone.
std::string QueryValue(const std::string& target, const std::string& key) {
  const size_t at = target.find(key + "=");
  if (at == std::string::npos)
    return "";
  std::string value;
  for (size_t i = at + key.size() + 1; i < target.size() && target[i] != '&'; ++i) {
    if (target[i] == '%' && i + 2 < target.size()) {
      value += static_cast<char>(std::stoi(target.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      value += target[i];
    }
  }
  return value;
}

// After the player declined the expansion's licence, the page that says the game is ready tells,
// in the player's language, that the expansion is not installed and awaits its licence, and lists
// it so. The page notes what it shows with a request, and stays there.
struct DeclinedPageCase {
  const char* name;
  const char* bootConfig;  // the player's language and region
  const char* readyText;   // what the page says beside the play
  const char* listed;      // how the page lists the expansion
  const char* upToDate;    // what it must not say
};

class DeclinedLicencePage : public ExpansionLicence,
                            public ::testing::WithParamInterface<DeclinedPageCase> {};

TEST_P(DeclinedLicencePage, SaysTheExpansionAwaitsItsLicenceAndNotThatTheGameIsUpToDate) {
  const DeclinedPageCase& c = GetParam();
  m_siteFolder = SiteWithScript(m_sandbox.Root() + "/site", "note-ready.js", R"(
(function () {
  var B = window.HalcyonBridge;
  var wait = window.fromAppWaitPlay;
  window.fromAppWaitPlay = function (argument) {
    // The player stays on the page: it acts on its own no more.
    B.later = function () {};
    wait(argument);
    var text = function (id) { return encodeURIComponent(document.getElementById(id).textContent); };
    var shown = 'ready-shown?detail=' + text('state-detail') + '&title=' + text('progress-title') +
                '&expansions=' + text('expansions');
    // Noted a moment after the page has been drawn so, for the picture of the screen (which the
    // program draws after the page).
    window.requestAnimationFrame(function () {
      window.requestAnimationFrame(function () {
        window.setTimeout(function () {
          fetch(shown, {keepalive: true}).catch(function () {});
        }, 1000);
      });
    });
  };
})();
)");
  m_declineLicences = true;
  m_autoPauseMs = 200;
  UpdaterSandbox::WriteFile(m_sandbox.UserFolder() + "/ORVYN_BOOT.cfg", c.bootConfig);
  UpdaterSandbox::WriteFile(m_sandbox.GameFolder() + "/arcpack/ex1/ex1.ver", GAME_VERSION);
  PublishGamePatch(GAME_PATCH, "data/tide.bin", 200000);
  PublishPatch("ex1", "ex1", EXPANSION_PATCH, "movie/ex1/opening.bin", 100000);
  Publisher("veteran");
  StartLauncher();
  std::string shown;
  ASSERT_TRUE(WaitFor(
      [&] {
        for (const std::string& line : Requests()) {
          if (Begins(line, "GET /version_4_0_win/ready-shown?"))
            shown = line;
        }
        return !shown.empty();
      },
      RUN_BOUND_MS));
  // The page as the player sees it (kept where screenshots are asked for).
  SaveScreen(std::string("DeclinedLicence-") + c.name + ".png");
  const std::string detail = QueryValue(shown, "detail");
  EXPECT_NE(detail.find(c.readyText), std::string::npos) << detail;
  EXPECT_EQ(detail.find(c.upToDate), std::string::npos) << detail;
  EXPECT_EQ(QueryValue(shown, "title").find(c.upToDate), std::string::npos)
      << QueryValue(shown, "title");
  EXPECT_EQ(QueryValue(shown, "expansions"), c.listed);
  EXPECT_EQ(UpdaterSandbox::ReadFile(m_sandbox.GameFolder() + "/arcpack/ex1/ex1.ver"),
            GAME_VERSION);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, DeclinedLicencePage,
    ::testing::Values(
        DeclinedPageCase{"English", "Language\t1\nRegion\t3\n",
                         "Ebb of Embers is not installed: it awaits its licence.",
                         "Ebb of Embers (not installed: awaits its licence)", "up to date"},
        DeclinedPageCase{"German", "Language\t2\nRegion\t3\n",
                         "Ebbe der Glut ist nicht installiert: Die Lizenz steht noch aus.",
                         "Ebbe der Glut (nicht installiert: Lizenz steht aus)",
                         "auf dem neuesten Stand"}),
    [](const ::testing::TestParamInfo<DeclinedPageCase>& info) { return info.param.name; });

// Every program's steps with their times, for the message of a run that did not end.
std::string RunSteps(const std::string& timeline) {
  std::string text;
  for (const auto& event : suite::ReadTimeline(timeline))
    text += std::to_string(event.wallMs) + " " + event.program + " " + event.event + " " +
            event.details + "\n";
  return text;
}

// The details of each of the launcher's events of that name, in order.
std::vector<std::string> LauncherEventDetails(const std::string& timeline,
                                              const std::string& name) {
  std::vector<std::string> details;
  for (const auto& event : suite::ReadTimeline(timeline)) {
    if (event.program == suite::TIMELINE_LAUNCHER && event.event == name)
      details.push_back(event.details);
  }
  return details;
}

// The launcher ended (0) after one box, the system error naming `target`, and its timeline says
// once why the page failed.
void ExpectEndedWithTheSystemError(UpdaterProcess& launcher, const UpdaterSandbox& sandbox,
                                   const std::string& timeline, const std::string& target,
                                   const std::string& failure) {
  const auto exitCode = launcher.Wait(RUN_BOUND_MS);
  ASSERT_TRUE(exitCode.has_value()) << RunSteps(timeline);
  EXPECT_EQ(*exitCode, 0);
  const auto boxes = sandbox.ShownBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].textId, 414);
  EXPECT_EQ(boxes[0].captionId, 413);
  EXPECT_NE(boxes[0].text.find(target), std::string::npos) << boxes[0].text;
  EXPECT_EQ(LauncherEventDetails(timeline, "page-failed"), std::vector<std::string>{failure});
}

// The publisher's start page, but one that loads itself again the first time each question comes
// (the expansion's licence, then the terms), as it shows the question; it notes each reload with a
// request the publisher sees.
std::string ReloadingSite(const std::string& folder) {
  return SiteWithScript(folder, "reload-on-question.js", R"(
(function () {
  ['fromAppExAgree', 'fromAppServiceAgreement'].forEach(function (name) {
    const show = window[name];
    window[name] = function (argument) {
      show(argument);
      const key = 'test.reloaded.' + name;
      if (window.sessionStorage.getItem(key)) return;
      window.sessionStorage.setItem(key, '1');
      fetch('reloaded?' + name, {keepalive: true}).catch(function () {});
      window.location.reload();
    };
  });
})();
)");
}

// A new account is asked the expansion's licence and the terms by a page that loads itself again
// while each is asked: the new page is asked again, the answers count, and the chain goes on to
// the game.
TEST_F(LauncherProcess, AQuestionOpenWhileThePageLoadsAgainIsAskedAgain) {
  const std::string timeline = m_sandbox.Root() + "/timeline.txt";
  SetEnvironment(suite::TIMELINE_VARIABLE, timeline);
  UpdaterSandbox::WriteFile(m_sandbox.GameFolder() + "/arcpack/ex1/ex1.ver", GAME_VERSION);
  const std::string version = "2019.06.01.0000.0006";
  PublishGamePatch(version, "data/again.bin", 200000);
  m_siteFolder = ReloadingSite(m_sandbox.Root() + "/site");
  Publisher("player");
  UpdaterProcess& launcher = StartLauncher();
  const auto stepDone = [&](const std::string& wanted) {
    for (const std::string& step : LauncherSteps(timeline)) {
      if (Begins(step, wanted))
        return true;
    }
    return false;
  };
  ASSERT_TRUE(WaitFor([&] { return Requested("GET /version_4_0_win/reloaded?fromAppExAgree"); },
                      RUN_BOUND_MS));
  ASSERT_TRUE(WaitFor([&] { return stepDone("licences-answered"); }, RUN_BOUND_MS))
      << RunSteps(timeline);
  EXPECT_TRUE(WaitFor([&] { return stepDone("game-started"); }, RUN_BOUND_MS))
      << RunSteps(timeline);
  const auto exitCode = launcher.Wait(RUN_BOUND_MS);
  ASSERT_TRUE(exitCode.has_value()) << RunSteps(timeline);
  EXPECT_EQ(*exitCode, 0);
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());
  EXPECT_TRUE(Requested("GET /version_4_0_win/reloaded?fromAppServiceAgreement"));
  const std::vector<std::string> steps = LauncherSteps(timeline);
  EXPECT_NE(std::find(steps.begin(), steps.end(), "licences-answered accepted=1 declined=none"),
            steps.end())
      << ::testing::PrintToString(steps);
  EXPECT_EQ(UpdaterSandbox::ReadFile(m_sandbox.GameFolder() + "/orvyngame.ver"), version);
  EXPECT_EQ(WaitForClient("game").values.at("arg.ver"), version);
}

// Another program of the player's holds thousands of connections to every window of the suite
// and floods them with forged reports for the whole run: the patch is still downloaded,
// installed by the updater and the game started, without a box.
TEST_F(LauncherProcess, APatchRunCompletesWhileAnotherProgramFloodsTheLinks) {
  const std::string version = "2019.06.01.0000.0003";
  const std::string timeline = m_sandbox.Root() + "/timeline.txt";
  SetEnvironment(suite::TIMELINE_VARIABLE, timeline);
  PublishGamePatch(version, "data/flood.bin", 300000);
  Publisher("veteran");
  const std::string stats = m_sandbox.Root() + "/flood.txt";
  UpdaterProcess flooder =
      UpdaterProcess::StartWithArguments({ORVYN_IPC_TEST_PEER, "flood", "3000", stats});
  UpdaterProcess& launcher = StartLauncher();
  const auto exitCode = launcher.Wait(RUN_BOUND_MS);
  ::kill(flooder.Id(), SIGTERM);
  EXPECT_EQ(flooder.Wait(10000), 0);
  ASSERT_TRUE(exitCode.has_value()) << RunSteps(timeline);
  EXPECT_EQ(*exitCode, 0);
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());
  EXPECT_EQ(UpdaterSandbox::ReadFile(m_sandbox.GameFolder() + "/data/flood.bin").size(), 300000u);
  EXPECT_EQ(UpdaterSandbox::ReadFile(m_sandbox.GameFolder() + "/orvyngame.ver"), version);
  EXPECT_EQ(WaitForClient("game").values.at("arg.ver"), version);
  // The flood was real.
  const std::string flood = UpdaterSandbox::ReadFile(stats);
  const auto count = [&](const std::string& key) {
    const size_t at = flood.find(key + " ");
    return at == std::string::npos ? 0ull : std::stoull(flood.substr(at + key.size() + 1));
  };
  EXPECT_GT(count("connections"), 3000u) << flood;
  EXPECT_GT(count("frames"), 10000u) << flood;
}

// A program of the player's opens a window of the updater's class and makes it the newest one:
// the launcher still starts and speaks only to its own updater, and the other window hears
// nothing.
TEST_F(LauncherProcess, AWindowOfTheUpdatersClassInAnotherProgramGetsNoRequest) {
  const std::string version = "2019.06.01.0000.0004";
  const std::string timeline = m_sandbox.Root() + "/timeline.txt";
  SetEnvironment(suite::TIMELINE_VARIABLE, timeline);
  PublishGamePatch(version, "data/own.bin", 300000);
  Publisher("veteran");
  const std::string heard = m_sandbox.Root() + "/other-window.txt";
  UpdaterProcess other = UpdaterProcess::StartWithArguments(
      {ORVYN_IPC_TEST_PEER, "serve-as", updater::UPDATER_WINDOW_CLASS, heard});
  std::string entry;
  ASSERT_TRUE(WaitFor(
      [&] {
        for (const auto& file : fs::directory_iterator(*platform::WindowsDirectory())) {
          if (file.path().extension() == ".class" &&
              UpdaterSandbox::ReadFile(file.path()) == updater::UPDATER_WINDOW_CLASS)
            entry = file.path();
        }
        return !entry.empty();
      },
      10000));
  // Newer than any window the run will open.
  fs::last_write_time(entry, fs::file_time_type::clock::now() + std::chrono::hours(24));

  UpdaterProcess& launcher = StartLauncher();
  const auto exitCode = launcher.Wait(RUN_BOUND_MS);
  ASSERT_TRUE(exitCode.has_value()) << RunSteps(timeline);
  EXPECT_EQ(*exitCode, 0);
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());
  EXPECT_EQ(UpdaterSandbox::ReadFile(m_sandbox.GameFolder() + "/orvyngame.ver"), version);
  EXPECT_TRUE(other.IsRunning());
  EXPECT_EQ(UpdaterSandbox::ReadFile(heard), "");
  other.Kill();
}

// A program of the player's leaves, before the launcher starts, a FIFO named as a window's class
// entry and two windows of the updater's class, newer than any other, whose listeners never take
// a connection: the launcher still makes its window within moments and shows its page, and its
// updater installs the patch while those windows stay there at every heartbeat.
TEST_F(LauncherProcess, WindowEntriesThatNeverAnswerHoldTheLauncherUpNowhere) {
  const std::string version = "2019.06.01.0000.0005";
  const std::string timeline = m_sandbox.Root() + "/timeline.txt";
  SetEnvironment(suite::TIMELINE_VARIABLE, timeline);
  PublishGamePatch(version, "data/squat.bin", 300000);
  Publisher("veteran");
  UpdaterProcess squatter = UpdaterProcess::StartWithArguments(
      {ORVYN_IPC_TEST_PEER, "squat", updater::UPDATER_WINDOW_CLASS, "2", "0"});
  // The FIFO comes last.
  ASSERT_TRUE(WaitFor(
      [&] {
        for (const auto& file : fs::directory_iterator(*platform::WindowsDirectory())) {
          if (file.is_fifo())
            return true;
        }
        return false;
      },
      10000));

  UpdaterProcess& launcher = StartLauncher();
  const auto launcherEvent = [&](const std::string& step, const std::string& details = "") {
    std::optional<suite::TimelineEvent> found;
    for (const auto& event : suite::ReadTimeline(timeline)) {
      if (!found && event.program == suite::TIMELINE_LAUNCHER && event.event == step &&
          event.details == details)
        found = event;
    }
    return found;
  };
  ASSERT_TRUE(
      WaitFor([&] { return launcherEvent("page-shown", "page=start").has_value(); }, RUN_BOUND_MS))
      << RunSteps(timeline);
  // The window's own search for an old updater pauses for about 2 s when none is there.
  const auto started = launcherEvent("start");
  const auto created = launcherEvent("window-created");
  ASSERT_TRUE(started && created) << RunSteps(timeline);
  EXPECT_LT(created->wallMs - started->wallMs, 20000) << RunSteps(timeline);

  const auto exitCode = launcher.Wait(RUN_BOUND_MS);
  ASSERT_TRUE(exitCode.has_value()) << RunSteps(timeline);
  EXPECT_EQ(*exitCode, 0);
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());
  EXPECT_EQ(UpdaterSandbox::ReadFile(m_sandbox.GameFolder() + "/orvyngame.ver"), version);
  EXPECT_TRUE(squatter.IsRunning());
  squatter.Kill();
}

TEST_F(LauncherProcess, TheCharacterCreationClientIsLinkedWhileAPatchDownloads) {
  const std::string version = "2019.06.01.0000.0002";
  PublishGamePatch(version, "data/deep.bin", 4 << 20);
  // The client leaves once it has had a heartbeat and the download's progress; the launcher goes
  // on to the play.
  SetEnvironment("ORVYN_GAMECLIENT_SCRIPT", "heard:110,heard:23,end");
  // The download holds after its first MiB until the trial client has heard of it, however late
  // the client comes.
  Publisher("newcomer")
      .SetDownloadFault("game/D" + version + ".patch", tools::DownloadFault::Stall, 1 << 20);
  UpdaterProcess& launcher = StartLauncher();
  // Both clients write the one record file: the game client's start replaces the trial client's
  // record (while a trial client still running appends to the new file), so the trial client's
  // record is read while it is there.
  ClientRecord trial;
  std::vector<std::string> trialEvents;
  std::optional<int> exitCode;
  bool released = false;
  const auto has = [&](const std::string& start) {
    return std::any_of(trialEvents.begin(), trialEvents.end(),
                       [&](const std::string& event) { return Begins(event, start); });
  };
  const bool ended = WaitFor(
      [&] {
        exitCode = launcher.Wait(0);
        const ClientRecord record = ReadClientRecord(ClientRecordPath());
        const auto program = record.values.find("program");
        if (program != record.values.end() && program->second == "trial") {
          trial = record;
          trialEvents = record.events;
        }
        // A client that left unheard has failed the test; the download goes on all the same.
        if (!released && ((has("registered") && has("notice:2")) || has("end"))) {
          m_publisher->ReleaseDownloadStalls();
          released = true;
        }
        return exitCode.has_value();
      },
      RUN_BOUND_MS);
  ASSERT_TRUE(ended);
  EXPECT_EQ(*exitCode, 0);
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());

  ASSERT_EQ(trial.values.count("valid"), 1u) << UpdaterSandbox::ReadFile(ClientRecordPath());
  EXPECT_EQ(trial.values.at("valid"), "1") << trial.values.at("problem");
  EXPECT_NE(trial.values.at("arg.CallerWindow"), "");
  EXPECT_EQ(trial.values.at("arg.DEV.MaxEntitledExpansionID"), "0");
  const ClientRecord game = WaitForClient("game");
  EXPECT_EQ(game.values.at("valid"), "1") << game.values.at("problem");
  EXPECT_EQ(game.values.at("arg.ver"), "2019.06.01.0000.0002");

  // The trial client registered, answered the heartbeat, heard of the patch's progress and left
  // the link itself.
  for (const std::string& event : game.events)
    trialEvents.push_back(event);
  std::string events;
  for (const std::string& event : trialEvents)
    events += event + "\n";
  ASSERT_FALSE(trialEvents.empty());
  EXPECT_EQ(trialEvents.front(), "registered") << events;
  EXPECT_NE(events.find("ping\n"), std::string::npos) << events;
  EXPECT_NE(events.find("notice:2"), std::string::npos) << events;
  EXPECT_NE(events.find("sent:21"), std::string::npos) << events;
}

TEST_F(LauncherProcess, AVersionCheckAnswered410ShowsWhyAndStartsTheBootProgramAgain) {
  Publisher("veteran").SetCheckFault(tools::CheckFault::Gone);
  // A boot program that notes its start and its arguments.
  const std::string boot = m_sandbox.BootFolder() + "/orvynboot64.exe";
  const std::string started = m_sandbox.Root() + "/boot.started";
  UpdaterSandbox::WriteFile(boot, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + started + "'\n");
  fs::permissions(boot, fs::perms::owner_all);
  UpdaterProcess& launcher = StartLauncher();
  const auto exitCode = launcher.Wait(RUN_BOUND_MS);
  ASSERT_TRUE(exitCode.has_value());
  EXPECT_EQ(*exitCode, 0);
  EXPECT_TRUE(Requested(std::string("POST /http/win32/") + GAME_REPOSITORY + "/" + GAME_VERSION));
  const auto boxes = m_sandbox.ShownBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].textId, 11002);
  // The text of the server's 410, whatever the box's own text, with the codes beneath it.
  EXPECT_EQ(boxes[0].text.rfind("Unable to perform version check. Version information is not "
                                "consistent between ORVYN Boot, ORVYN Updater, and ORVYN Launcher.",
                                0),
            0u)
      << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("[410]"), std::string::npos) << boxes[0].text;
  EXPECT_TRUE(WaitFor([&] { return fs::exists(started); }, RUN_BOUND_MS));
  EXPECT_EQ(UpdaterSandbox::ReadFile(started), "|");
}

TEST_F(LauncherProcess, APatchTheUpdaterFindsDamagedShowsTheUpdatersFailure) {
  const std::string version = "2019.06.01.0000.0004";
  PublishGamePatch(version, "data/tide.bin", 300000);
  // A byte inside the file's data changed after the patch was made: the download matches the
  // published hashes (made from the file as it is), the chunk's own checksum does not.
  const std::string patch = DataFolder() + "/game/D" + version + ".patch";
  std::string bytes = UpdaterSandbox::ReadFile(patch);
  ASSERT_GT(bytes.size(), 2000u);
  bytes[1500] = static_cast<char>(~bytes[1500]);
  UpdaterSandbox::WriteFile(patch, bytes);
  Publisher("veteran");
  StartLauncher();
  ASSERT_TRUE(WaitFor([&] { return !m_sandbox.ShownBoxes().empty(); }, RUN_BOUND_MS));
  const auto boxes = m_sandbox.ShownBoxes();
  EXPECT_EQ(boxes[0].textId, 11006);
  // The updater's own codes beneath the launcher's decide the text.
  EXPECT_EQ(boxes[0].text.rfind("A problem occurred while updating.", 0), 0u) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("[11006][20643][20641]"), std::string::npos) << boxes[0].text;
  EXPECT_NE(UpdaterSandbox::ReadFile(m_sandbox.GameFolder() + "/orvyngame.ver"), version);
}

// The install lies so deep that the game's program takes 260 bytes of UTF-8, one more than the
// updater takes for the program it starts after an install.
class DeepGameInstall : public LauncherRun {
 protected:
  DeepGameInstall()
      : LauncherRun(testsupport::TempFolder::PrefixForRootOf(
            260 - std::string("/install/game/orvyn.exe").size())) {}

  void SetUp() override {
    ASSERT_EQ((m_sandbox.GameFolder() + "/orvyn.exe").size(), 260u);
    LauncherRun::SetUp();
    // The account's expansion has its version file: nothing is written through an updater before
    // the check.
    fs::create_directories(m_sandbox.GameFolder() + "/arcpack/ex1");
    UpdaterSandbox::WriteFile(m_sandbox.GameFolder() + "/arcpack/ex1/ex1.ver", GAME_VERSION);
  }

 private:
  // The sockets of the programs' windows take short paths: their folder is not the deep one.
  testsupport::TempFolder m_runtime{"orvyn-rt"};
  testsupport::ScopedEnv m_runtimeValue{platform::kRuntimeDirectoryVariable, m_runtime.Root()};
};

// Nothing to install needs no updater: the game of the deep install starts as any other's.
TEST_F(DeepGameInstall, ACurrentGameStartsWithoutABox) {
  Publisher("veteran");
  UpdaterProcess& launcher = StartLauncher();
  EXPECT_EQ(launcher.Wait(RUN_BOUND_MS), 0);
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());
  // The game's stand-in started and read its arguments.
  EXPECT_EQ(WaitForClient("game").values.count("valid"), 1u);
}

// An update needs the updater, which could not take the game's program: refused once the check
// has announced it, before an updater is copied and started for it (whose own box would say
// nothing of the cause), with the code that names the cause.
TEST_F(DeepGameInstall, AnUpdateIsRefusedBeforeItsDownloadWithItsCause) {
  PublishGamePatch("2019.06.01.0000.0001", "data/tide.bin", 300000);
  Publisher("veteran");
  StartLauncher();
  ASSERT_TRUE(WaitFor([&] { return !m_sandbox.ShownBoxes().empty(); }, RUN_BOUND_MS));
  const auto boxes = m_sandbox.ShownBoxes();
  EXPECT_EQ(boxes[0].textId, 11018);
  EXPECT_EQ(boxes[0].captionId, 413);
  EXPECT_NE(boxes[0].text.find("\n[30438]"), std::string::npos) << boxes[0].text;
  EXPECT_TRUE(Requested(std::string("POST /http/win32/") + GAME_REPOSITORY + "/" + GAME_VERSION));
  EXPECT_FALSE(fs::exists(m_sandbox.Downloads() + "/orvynupdater.exe"));
}

TEST_F(LauncherProcess, AStartPageThatCannotBeLoadedShowsTheSystemErrorAndEnds) {
  // A publisher address where nothing answers.
  tools::TestServer gone({true, "", ""});
  ASSERT_TRUE(gone.Start());
  const uint16_t port = gone.Port();
  gone.Stop();
  SetEnvironment("ORVYN_PUBLISHER", "127.0.0.1:" + std::to_string(port));
  const std::string timeline = m_sandbox.Root() + "/timeline.txt";
  SetEnvironment(suite::TIMELINE_VARIABLE, timeline);
  // The timeline names the engine's own error, which the box does not.
  ExpectEndedWithTheSystemError(
      StartLauncher(), m_sandbox, timeline, "HTTPS System Error",
      "error=g-io-error-quark:" + std::to_string(G_IO_ERROR_CONNECTION_REFUSED));
}

TEST_F(LauncherProcess, APageWhoseProcessIsKilledShowsTheSystemErrorAndEnds) {
  Publisher("");  // the pages wait for the player
  const std::string timeline = m_sandbox.Root() + "/timeline.txt";
  SetEnvironment(suite::TIMELINE_VARIABLE, timeline);
  UpdaterProcess& launcher = StartLauncher();
  ASSERT_TRUE(
      WaitFor([&] { return Requested("GET /version_4_0_win/index.html?rc_lang="); }, RUN_BOUND_MS));
  std::vector<pid_t> pages;
  ASSERT_TRUE(WaitFor(
      [&] {
        pages = testsupport::ChildProcesses(launcher.Id(), "WebKitWebProcess");
        return !pages.empty();
      },
      RUN_BOUND_MS));
  for (pid_t page : pages)
    ::kill(page, SIGKILL);
  // The launcher does not run on without its page.
  ExpectEndedWithTheSystemError(launcher, m_sandbox, timeline, "HTTPS System Error",
                                "process=crashed");
}

// The page asks for its configuration about ten thousand times a second for a few seconds, and
// meanwhile opens a link every quarter second, each naming when the page sent it: the launcher
// hands the links to the system's browser within half a second of their sending, during the storm
// and after: no link waits behind the storm, and their waits do not grow while it lasts.
TEST_F(LauncherProcess, AStormOfConfigurationRequestsHoldsThePagesLinksUpNoMoreThanHalfASecond) {
  const std::string timeline = m_sandbox.Root() + "/timeline.txt";
  SetEnvironment(suite::TIMELINE_VARIABLE, timeline);
  // The system's browser notes what it was asked to open.
  const std::string bin = m_sandbox.Root() + "/bin";
  const std::string opened = m_sandbox.Root() + "/opened.txt";
  fs::create_directories(bin);
  UpdaterSandbox::WriteFile(bin + "/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + opened + "'\n");
  fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  SetEnvironment("PATH", bin + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
  m_siteFolder = SiteWithScript(m_sandbox.Root() + "/site", "config-storm.js", R"(
(function () {
  var STORM_MS = 6000;
  var PROBE = 'https://www.halcyon.invalid/probe?n=';
  var resume = window.fromAppResumeInfo;
  var started = false;
  window.fromAppResumeInfo = function (info) {
    resume(info);
    if (started) return;
    started = true;
    var begin = Date.now();
    var asked = 0;
    var probes = 0;
    var probe = function (mark) {
      window.external.user('link,' + PROBE + (probes++) + '&sent=' + Date.now() + mark);
    };
    // As many as keep the count at ten a millisecond, a link each quarter second among them.
    var nextProbe = begin;
    var storm = window.setInterval(function () {
      // At most a few hundred a turn, so the page's own timers still come round.
      var due = Math.min((Date.now() - begin) * 10, asked + 400);
      for (; asked < due; ++asked) {
        window.external.user('requestConfig');
        if (asked % 100 === 0 && Date.now() >= nextProbe) {
          probe('&storm=1');
          nextProbe += 250;
        }
      }
    }, 5);
    var links = null;
    window.setTimeout(function () {
      window.clearInterval(storm);
      var rate = Math.round(asked * 1000 / (Date.now() - begin));
      fetch('storm?asked=' + asked + '&rate=' + rate, {keepalive: true}).catch(function () {});
      // Links go on a while after the storm, then a last one.
      links = window.setInterval(function () { probe(''); }, 250);
      window.setTimeout(function () {
        window.clearInterval(links);
        probe('&last=1');
      }, 2000);
    }, STORM_MS);
  };
})();
)");
  Publisher("");  // the pages wait for the player
  StartLauncher();
  // Each link's time of handing on, in their order.
  const auto handedTimes = [&] {
    std::vector<int64_t> times;
    for (const auto& event : suite::ReadTimeline(timeline)) {
      if (event.program == suite::TIMELINE_LAUNCHER && event.event == "link-opened")
        times.push_back(event.wallMs);
    }
    return times;
  };
  // The system's browser has noted the last link, and every one handed on before it.
  ASSERT_TRUE(WaitFor(
      [&] {
        const std::string noted = UpdaterSandbox::ReadFile(opened);
        return noted.find("&last=1") != std::string::npos &&
               static_cast<size_t>(std::count(noted.begin(), noted.end(), '\n')) ==
                   handedTimes().size();
      },
      RUN_BOUND_MS));
  std::string storm;
  for (const std::string& line : Requests()) {
    if (Begins(line, "GET /version_4_0_win/storm?"))
      storm = line;
  }
  // Each link's time from the page's sending to the launcher's handing it on, in their order.
  const std::vector<int64_t> handed = handedTimes();
  // The system's browser may note two links opened at once in either order: their numbers give
  // the order the launcher handed them on in.
  std::vector<std::string> links;
  std::istringstream lines(UpdaterSandbox::ReadFile(opened));
  for (std::string line; std::getline(lines, line);)
    links.push_back(line);
  const auto number = [](const std::string& link) {
    return std::stoul(link.substr(link.find("?n=") + 3));
  };
  std::sort(links.begin(), links.end(),
            [&](const std::string& a, const std::string& b) { return number(a) < number(b); });
  std::vector<long long> delays;
  std::vector<long long> stormDelays;
  ASSERT_EQ(links.size(), handed.size());
  for (size_t i = 0; i < links.size(); ++i) {
    const std::string& link = links[i];
    const size_t sent = link.find("&sent=");
    ASSERT_NE(sent, std::string::npos) << link;
    ASSERT_EQ(number(link), i) << link;
    delays.push_back(handed[i] - std::stoll(link.substr(sent + 6, 13)));
    if (link.find("&storm=1") != std::string::npos)
      stormDelays.push_back(delays.back());
  }
  std::string text;
  for (const long long delay : delays)
    text += std::to_string(delay) + " ";
  std::cout << storm << "\nlink delays (ms): " << text << std::endl;
  ASSERT_GE(delays.size(), 20u);
  ASSERT_GE(stormDelays.size(), 8u);
  const auto median = [](std::vector<long long> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  // Held behind the storm, the links wait longer and longer for as long as it lasts (seconds
  // within it); a link the busy machine itself delays is only now and then slower than half a
  // second.
  const size_t half = stormDelays.size() / 2;
  EXPECT_LE(median({stormDelays.begin() + half, stormDelays.end()}),
            median({stormDelays.begin(), stormDelays.begin() + half}) + 250)
      << storm << "\n"
      << text;
  EXPECT_LT(median(delays), 500) << storm << "\n" << text;
  EXPECT_LT(*std::max_element(delays.begin(), delays.end()), 2000) << storm << "\n" << text;
}

}  // namespace
}  // namespace orvyn::launcher::testing
