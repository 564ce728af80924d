// The publisher's pages in a real WebKitGTK view, with the test playing the launcher's side of
// the bridge: the commands the page sends, the calls the program makes, and how each stage looks.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "testsupport/temp_folder.h"
#include "tools/publisher/publisher_server.h"
#include "tools/publisher/ui_tests/page_harness.h"

namespace orvyn::tools {
namespace {

// The configuration the launcher hands a page whose language settings are `language` (ja, en, de
// or fr) and `region`.
std::string ConfigCall(const std::string& language, int region) {
  // Only the language and the region vary; the other settings are fixed. ConfigCall("de", 3) gives
  // a call that begins with lang "de" and region 3. The region goes in as a bare number, the
  // language between double quotes, so a language with a quote in it would break the script.
  return "fromAppConfig( {lang:\"" + language + "\",region:" + std::to_string(region) +
         ",eula:0,startup:0,issteam:0,query:\"none\",ver:\"2025.12.01.0000.0000(4711)\","
         "skip_confirm_expansion_install_dialog:\"0\",  installedExVersions:\"1\",  "
         "dx11available:\"0\",  dx11enabled:\"0\",maxex:\"-1\",characreation:\"0\"} )";
}

// A script string literal of a plain text (no quotes or back slashes in it).
std::string Quoted(const std::string& text) {
  // Nothing is escaped here. A quote in the text would end the literal early, and the script
  // around it would fail or mean something else.
  return "'" + text + "'";
}

// How Evaluate gives back a text.
std::string Json(const std::string& text) {
  // Nothing is escaped, so this fits only texts that JSON writes unchanged. Json("terms") is the
  // word with its quotes, while an attribute that is not there comes back as the bare word null;
  // tests for a closed dialog therefore compare with "null" and not with Json("null").
  return "\"" + text + "\"";
}

// Googletest builds a new fixture for each test, so the data folder, the server, the view and the
// list of commands start fresh. A test calls Start first: the address helpers read the server and
// the page helpers use the harness, and both pointers are null until then. OpenStartPage comes
// next in tests that need a start page past its opening exchange.
class SitePagesTest : public ::testing::Test {
 protected:
  // GTK has to be initialised before the first widget is created, and once for the suite is
  // enough. Without a display to open, gtk_init ends the process.
  static void SetUpTestSuite() { gtk_init(nullptr, nullptr); }

  // Written before Start, because the server is given this folder as its data folder. The list
  // holds a comment line and no patch.
  void SetUp() override { m_folder.Write("patches.list", "# no patches\n"); }

  void TearDown() override {
    // The view goes first, while the server still runs, so the page is gone before its server
    // stops.
    m_harness.reset();
    // The pointer is null when a test ended before Start made the server.
    if (m_server)
      m_server->Stop();
  }

  // Both arguments have defaults: no automatic account, and the site folder set by the build. The
  // server must be running before anything asks for its port, and the harness is made last, so a
  // server that fails to start leaves no window open.
  void Start(const std::string& autoAccount = std::string(),
             const std::string& site = ORVYN_PUBLISHER_SITE) {
    PublisherOptions options;
    options.dataFolder = m_data;
    options.site.folder = site;
    options.site.autoAccount = autoAccount;
    // Kept short so that tests of the automatic steps do not wait long. The check that a page
    // stays quiet pumps for 400 ms, eight times this value.
    options.site.autoPauseMs = 50;
    m_server = std::make_unique<PublisherServer>(options);
    std::string error;
    ASSERT_TRUE(m_server->Start(error)) << error;
    m_harness = std::make_unique<PageHarness>(TestCaCertificate());
  }

  std::string Origin() const {
    // The port is asked of the server on each call, so this works only after Start, and so do the
    // two addresses built on it.
    return "https://127.0.0.1:" + std::to_string(m_server->HttpsPort());
  }
  std::string StartPage(const std::string& language) const {
    // The time is a fixed value, so the address does not depend on the clock. The language here
    // keeps the launcher's own code, en_gb included, which the configuration call does not.
    return Origin() + "/version_4_0_win/index.html?rc_lang=" + language + "&time=2025-12-31-23";
  }
  std::string LoginPage() const { return Origin() + "/account/content/orvynlogin"; }

  // What the launcher does for every start page it shows: the page asks for its configuration
  // and the resume state, and acknowledges the state.
  void OpenStartPage(const std::string& language, int state, const std::string& version = "") {
    // The list of commands grows over the harness's whole life. Taking its length before the load
    // keeps the waits below from finding the same command sent by an earlier page.
    const std::size_t from = m_harness->Commands().size();
    ASSERT_TRUE(m_harness->Load(StartPage(language)));
    // The page sends this request after the one for its configuration, so once it has come both
    // answers can be given.
    ASSERT_GE(m_harness->WaitForCommand("requestResumeInfo", from), 0) << Commands();
    const bool japanese = language == "ja";
    // British English is told apart by region, not by language: "en_gb" becomes lang "en" with
    // region 3, while "en" becomes "en" with region 2. Japanese gets region 1, and German and
    // French get 3. The page still learns en_gb from rc_lang in its address.
    m_harness->Call(ConfigCall(language == "en_gb" ? "en" : language, japanese           ? 1
                                                                      : language == "en" ? 2
                                                                                         : 3));
    // Without a version the key is left out, not sent empty. State 4 with "Checking HALCYON."
    // gives {state:4,version:"Checking HALCYON.",ID:9}. The version goes between double quotes
    // unescaped.
    const std::string info =
        version.empty() ? "{state:" + std::to_string(state) + ",ID:9}"
                        : "{state:" + std::to_string(state) + ",version:\"" + version + "\",ID:9}";
    m_harness->Call("fromAppResumeInfo( " + info + " )");
    // The page answers with the ID it was given, here 9. Waiting for it means that the state has
    // reached the page before the test makes its next call.
    ASSERT_GE(m_harness->WaitForCommand("received,9", from), 0) << Commands();
  }

  // Both this and Modal give back JSON text, so a name comes with its quotes and a missing
  // attribute as null.
  std::string View() { return m_harness->Evaluate("document.body.getAttribute('data-view')"); }
  std::string Modal() { return m_harness->Evaluate("document.body.getAttribute('data-modal')"); }
  // The text of the element and of all it contains, with tags left out. An id that is not in the
  // page makes the script throw, and the result is then "" without quotes, which no Json() value
  // equals.
  std::string Text(const std::string& id) {
    return m_harness->Evaluate("document.getElementById('" + id + "').textContent");
  }
  // The click is made by script and not by a pointer, so it reaches an element even when a dialog
  // lies over it. A disabled button still ignores it.
  void Click(const std::string& id) {
    m_harness->Call("document.getElementById('" + id + "').click()");
  }
  // The player picks a language in the page's own list, as the list itself reports it.
  void ChooseLanguage(const std::string& code) {
    // Setting the value from a script raises no event, so the change event is dispatched by hand;
    // without it the page would not notice the choice.
    m_harness->Call("const l = document.getElementById('language'); l.value = '" + code +
                    "'; l.dispatchEvent(new Event('change'))");
  }
  // A failed screenshot is reported under its name, but the test goes on.
  void Shot(const std::string& name) { EXPECT_FALSE(m_harness->Screenshot(name).empty()) << name; }
  std::string Commands() const { return ::testing::PrintToString(m_harness->Commands()); }

  // Signs in on the login page as a player would; the command the page sent, or "".
  std::string SignInOnLoginPage(const std::string& user, const std::string& password) {
    // Taken before the click, so that a sign-in from earlier in the same test is not found again.
    const std::size_t from = m_harness->Commands().size();
    m_harness->Call("document.getElementById('user').value = " + Quoted(user) +
                    "; document.getElementById('password').value = " + Quoted(password) +
                    "; document.getElementById('submit').click()");
    // A refused sign-in sends no command, which only the end of the wait can show. Such a call
    // therefore lasts the full five seconds, and the limit is below the usual ten for that reason.
    const long at = m_harness->WaitForCommand(
        [](const std::string& command) { return command.rfind("login,", 0) == 0; }, from,
        std::chrono::seconds(5));
    return at < 0 ? std::string() : m_harness->Commands()[static_cast<std::size_t>(at)];
  }

  // The order of these members matters. The folder is made first because m_data is initialised
  // from it, and members are destroyed in reverse order, so the view and the server go before the
  // folder does.
  testsupport::TempFolder m_folder{"orvyn-site-pages"};
  std::string m_data = m_folder.Root();
  std::unique_ptr<PublisherServer> m_server;
  std::unique_ptr<PageHarness> m_harness;
};

TEST_F(SitePagesTest, ASignInFromTheStartPageToPlayThroughEveryStage) {
  Start();
  OpenStartPage("en_gb", 0);
  // Fixed indexes work here because this is the first page the harness has loaded. The order is
  // part of the check.
  EXPECT_EQ(m_harness->Commands().at(0), "permissionFromApp,1");
  EXPECT_EQ(m_harness->Commands().at(1), "requestConfig");
  EXPECT_EQ(m_harness->Commands().at(2), "requestResumeInfo");
  Shot("stage-1-start");

  // Sign in: the page asks for the login page, the program names it, the top frame goes there.
  std::size_t from = m_harness->Commands().size();
  // The same button signs in at the start and starts the game in the ready view further down; the
  // page's state decides which command it sends.
  Click("main-button");
  ASSERT_GE(m_harness->WaitForCommand("requestLoginUrl", from), 0) << Commands();
  m_harness->Call("fromAppLoginUrl( '" + LoginPage() + "' )");
  // The page itself starts this load, in answer to the call above, so the test waits for it and
  // does not call Load.
  ASSERT_TRUE(m_harness->WaitForLoad());
  // The program named the address without a query. The page added its own language, which is how
  // the login page comes to speak the same one.
  EXPECT_EQ(m_harness->CurrentUrl(), LoginPage() + "?rc_lang=en_gb");
  Shot("stage-2-login");
  // An empty result means that no login command came within five seconds: the refusal stays in the
  // page, as an error key on the body, and the program hears nothing.
  EXPECT_EQ(SignInOnLoginPage("player", "wrong"), "");
  EXPECT_EQ(m_harness->Evaluate("document.body.getAttribute('data-error')"),
            Json("login.error.credentials"));
  Shot("stage-2-login-refused");
  const std::string login = SignInOnLoginPage("player", "tidewake");
  // The two groups are the session id, 24 letters or digits that change from run to run. Region 3
  // is the one sent for en_gb, and terms,0 says that this account has not accepted the terms yet.
  const std::regex expected(
      "login,auth,ok,0,([A-Za-z0-9]{24}),maxex,1,product,1,startup,terms,0,region,3,playable,1,"
      "sid,([A-Za-z0-9]{24})");
  std::smatch match;
  // The whole command must match, so an extra field at either end fails too. The match points into
  // the string login, which therefore has to outlive it.
  ASSERT_TRUE(std::regex_match(login, match, expected)) << login;
  EXPECT_EQ(match[1], match[2]);
  // The password must not appear in what the page hands to the program.
  EXPECT_EQ(login.find("tidewake"), std::string::npos);
  // Copied out as a string, because the calls below build it into their scripts.
  const std::string sid = match[1];

  // The program reloads the start page for the version check and shows the terms.
  OpenStartPage("en_gb", 4, "Checking HALCYON.");
  from = m_harness->Commands().size();
  m_harness->Call("fromAppStartVersionCheck( {versionChecking:'Checking HALCYON.',zul_sessid:'" +
                  sid + "',maxex:1,product:1,characreation:0,exregskip:0,ID:1} )");
  ASSERT_GE(m_harness->WaitForCommand("received,1", from), 0);
  EXPECT_EQ(View(), Json("checking"));
  Shot("stage-3-checking");
  m_harness->Call("fromAppServiceAgreement( {zul_sessid:\"" + sid + "\",ID:10} )");
  ASSERT_GE(m_harness->WaitForCommand("received,10", from), 0);
  EXPECT_EQ(Modal(), Json("terms"));
  // The accept button stays disabled until the box is ticked. Clicking it before the box would do
  // nothing, so the two clicks below cannot change places.
  EXPECT_EQ(m_harness->Evaluate("document.getElementById('modal-accept').disabled"), "true");
  Shot("stage-4-terms");
  m_harness->Call("document.getElementById('modal-check').click()");
  Click("modal-accept");
  // Both waits search from the same place, so the two indexes can be compared for order.
  const long eula = m_harness->WaitForCommand("eulaOk", from);
  const long agreed = m_harness->WaitForCommand("login,svcagr", from);
  ASSERT_GE(eula, 0) << Commands();
  // Since eula is 0 or more here, this also fails when the second command never came and agreed is
  // -1.
  EXPECT_GT(agreed, eula);

  // Download and install progress, as the worker reports them.
  OpenStartPage("en_gb", 1);
  from = m_harness->Commands().size();
  m_harness->Call(
      "fromAppStartDownload( {version:\"Downloading orvyn - 2025.12.10.0000.0000\",ID:2} )");
  ASSERT_GE(m_harness->WaitForCommand("received,2", from), 0);
  // Progress reports carry no ID and are not acknowledged, so there is no received command to wait
  // for; Call itself waits for the page to react.
  m_harness->Call(
      "fromAppDownloadProgress( {version:\"Downloading orvyn - 2025.12.10.0000.0000\","
      "downloadsize:\"118.4 MB / 256.0 MB\",remaintime:\"Time Remaining: Approximately 2 "
      "min\",speed:\"12.6 MB/s\",progress: 46.25} )");
  EXPECT_EQ(View(), Json("download"));
  EXPECT_EQ(Text("stat-speed"), Json("12.6 MB/s"));
  // One decimal is shown, and the half is rounded up: 46.25 becomes 46.3.
  EXPECT_EQ(Text("stat-percent"), Json("46.3%"));
  Shot("stage-5-download");
  // This mark serves the stop button, the install stage and the ready call. The acknowledgements 3
  // and 6 have not been sent before in this test, so one mark is enough for all three.
  from = m_harness->Commands().size();
  Click("stop");
  EXPECT_GE(m_harness->WaitForCommand("stopDownload", from), 0);
  m_harness->Call(
      "fromAppStartInstall( {version:\"Updating orvyn - 2025.12.10.0000.0000\",ID:3} )");
  ASSERT_GE(m_harness->WaitForCommand("received,3", from), 0);
  m_harness->Call(
      "fromAppInstallProgress( {version:\"Updating orvyn - 2025.12.10.0000.0000\",remaintime:"
      "\"Time Remaining: Approximately 1 min\",speed:\" \",progress: 71.50} )");
  EXPECT_EQ(View(), Json("install"));
  Shot("stage-6-install");

  // Ready: play, the file check and the tools.
  m_harness->Call("fromAppWaitPlay( {forceFocus:1,ID:6} )");
  ASSERT_GE(m_harness->WaitForCommand("received,6", from), 0);
  EXPECT_EQ(View(), Json("ready"));
  // The page names the button for what it does next; this is the one that signed in at the start.
  EXPECT_EQ(Text("main-button"), Json("Play"));
  Shot("stage-7-ready");
  from = m_harness->Commands().size();
  Click("file-check");
  // One click sends both commands. The match is on the whole text, so fileCheckStart does not pass
  // for fileCheck.
  EXPECT_GE(m_harness->WaitForCommand("fileCheckStart", from), 0);
  EXPECT_GE(m_harness->WaitForCommand("fileCheck", from), 0);
  m_harness->Call("fromAppStartFileCheck( {ID:4} )");
  // The file check gives its share as quoted text, '40.00', where the download gives a bare
  // number.
  m_harness->Call(
      "fromAppFileCheckProgress( {progress:'40.00',remaintime:'Time Remaining: "
      "Approximately 1 min'} )");
  ASSERT_GE(m_harness->WaitForCommand("received,4", from), 0);
  EXPECT_EQ(View(), Json("filecheck"));
  Shot("stage-8-file-check");
  m_harness->Call("fromAppFinishedFileCheck( {result:0,ID:5} )");
  ASSERT_GE(m_harness->WaitForCommand("received,5", from), 0);
  EXPECT_EQ(Text("file-check-result-text"), Json("All game files are intact."));
  Shot("stage-9-file-check-result");
  Click("file-check-result-dismiss");
  // The command is matched letter for letter, so it has to be spelled here exactly as the page
  // sends it.
  EXPECT_GE(m_harness->WaitForCommand("flieCheckEnd", from), 0);

  Click("open-tools");
  Shot("stage-10-tools");
  // The tools have no ids of their own here and are picked by their place in the dialog. Both
  // commands are awaited from the same mark, so their order is not checked.
  m_harness->Call(
      "document.querySelectorAll('#modal-body .tool button')[0].click();"
      "document.querySelectorAll('#modal-body .tool button')[1].click()");
  EXPECT_GE(m_harness->WaitForCommand("systemInfo", from), 0);
  EXPECT_GE(m_harness->WaitForCommand("configTransport", from), 0);
  m_harness->Call("document.querySelector('#modal-buttons .primary').click()");
  Click("open-settings");
  Shot("stage-11-settings");
  m_harness->Call("document.querySelector('#modal-buttons .primary').click()");
  Click("main-button");
  EXPECT_GE(m_harness->WaitForCommand("startPlay", from), 0);

  // The accepted terms stay with the account.
  ASSERT_TRUE(m_harness->Load(LoginPage()));
  // The same server has been running since the first sign-in, which reported terms,0; the
  // acceptance sent in between makes it 1. If no command came, the result is empty, the search
  // finds nothing and the check fails.
  EXPECT_NE(SignInOnLoginPage("player", "tidewake").find(",terms,1,"), std::string::npos);
}

TEST_F(SitePagesTest, ThePagesActOnTheirOwnWhenThePublisherSaysSo) {
  // Naming an account here is what makes the pages act by themselves. Apart from that setting the
  // test uses the same server and the same calls as the others, and it clicks nothing.
  Start("player");
  OpenStartPage("en", 0);
  EXPECT_EQ(m_harness->Evaluate("document.getElementById('auto-badge').hidden"), "false");
  ASSERT_GE(m_harness->WaitForCommand("requestLoginUrl", 0), 0) << Commands();
  m_harness->Call("fromAppLoginUrl( '" + LoginPage() + "' )");
  ASSERT_TRUE(m_harness->WaitForLoad());
  // Only the beginning is compared, because the rest holds a session id that differs from run to
  // run.
  const long login = m_harness->WaitForCommand(
      [](const std::string& command) { return command.rfind("login,auth,ok,", 0) == 0; }, 0);
  ASSERT_GE(login, 0) << Commands();

  OpenStartPage("en", 4);
  std::size_t from = m_harness->Commands().size();
  // No box is ticked and no button pressed: the page agrees to the terms by itself, and likewise
  // to both licences and to starting the game below.
  m_harness->Call("fromAppServiceAgreement( {zul_sessid:\"x\",ID:10} )");
  EXPECT_GE(m_harness->WaitForCommand("login,svcagr", from), 0) << Commands();
  m_harness->Call("fromAppExAgree( {notAgreedExEulas:\"1,3\"} )");
  EXPECT_GE(m_harness->WaitForCommand("eulaExOk,1,3", from), 0) << Commands();
  m_harness->Call("fromAppWaitPlay( {forceFocus:1,ID:6} )");
  EXPECT_GE(m_harness->WaitForCommand("startPlay", from), 0) << Commands();

  // Once signed in, a page back at the start waits for the player.
  OpenStartPage("en", 0);
  // The mark is set once the page has acknowledged its state, so the request from the first
  // sign-in does not count.
  from = m_harness->Commands().size();
  m_harness->Pump(std::chrono::milliseconds(400));
  // A result below 0 is the success here: no request came during the 400 ms pumped above nor in
  // the 100 ms more of this wait.
  EXPECT_LT(m_harness->WaitForCommand("requestLoginUrl", from, std::chrono::milliseconds(100)), 0);
}

TEST_F(SitePagesTest, TheProgramsTextsAreShownAsTextNeverAsMarkup) {
  Start();
  OpenStartPage("en", 1);
  // The title carries two tags, an image with an id and a line break. Only the line break may
  // become an element; the image has to appear as the characters it is written with.
  m_harness->Call("fromAppStartDownload( {version:\"<img src=x id=planted>one<br/>two\",ID:2} )");
  EXPECT_EQ(m_harness->Evaluate("document.getElementById('planted') === null"), "true");
  // The line break adds no characters to an element's text, so "one" and "two" stand together. The
  // count of break elements below shows that it is there.
  EXPECT_EQ(Text("progress-title"), Json("<img src=x id=planted>onetwo"));
  EXPECT_EQ(m_harness->Evaluate("document.querySelectorAll('#progress-title br').length"), "1");
}

TEST_F(SitePagesTest, TheWarningAndTheSoftwareKeyboardAnswerTheProgram) {
  Start();
  OpenStartPage("de", 4);
  std::size_t from = m_harness->Commands().size();
  m_harness->Call("fromAppWarn( {zul_sessid:\"x\",region:3} )");
  EXPECT_EQ(Modal(), Json("warning"));
  Shot("warning-de");
  m_harness->Call("document.querySelector('#modal-buttons .primary').click()");
  const long ended = m_harness->WaitForCommand("warnend", from);
  EXPECT_GE(ended, 0);
  // The two commands must be neighbours, dialogEnd first. With no warnend the index would wrap to
  // a huge number, and at() throws for that instead of reading outside the list.
  EXPECT_EQ(m_harness->Commands().at(static_cast<std::size_t>(ended) - 1), "dialogEnd,1");

  ASSERT_TRUE(m_harness->Load(LoginPage() + "?rc_lang=fr"));
  from = m_harness->Commands().size();
  Click("softkey-toggle");
  // The button only asks. The keyboard's state comes from the program, so the test answers with
  // state 1 before it expects the keyboard to show.
  ASSERT_GE(m_harness->WaitForCommand("softkey,1", from), 0);
  m_harness->Call("fromAppSoftkey( {state:1,ID:11} )");
  EXPECT_GE(m_harness->WaitForCommand("received,11", from), 0);
  EXPECT_EQ(m_harness->Evaluate("document.getElementById('softkey').hidden"), "false");
  Shot("login-softkey-fr");

  // The language pickers tell the program and turn the page at once.
  OpenStartPage("en", 0);
  from = m_harness->Commands().size();
  ChooseLanguage("de");
  // The region is still the 2 that the English configuration set; choosing a language changes the
  // language alone.
  EXPECT_GE(m_harness->WaitForCommand("config,lang,de,region,2", from), 0) << Commands();
  EXPECT_EQ(Text("main-button"), Json("Anmelden"));
}

// The commands the page sent from `from` on, without its acknowledgements.
std::vector<std::string> Answers(const std::vector<std::string>& commands, std::size_t from) {
  std::vector<std::string> answers;
  for (std::size_t i = from; i < commands.size(); ++i) {
    if (commands[i].rfind("received,", 0) != 0)
      answers.push_back(commands[i]);
  }
  return answers;
}

TEST_F(SitePagesTest, LicencesComeOneAtATimeAndTheTermsAskedMeanwhileWaitTheirTurn) {
  Start();
  OpenStartPage("en_gb", 4, "Checking HALCYON.");
  const std::size_t from = m_harness->Commands().size();
  // The program asks for the licences and, before they are answered, for the terms.
  m_harness->Call("fromAppExAgree( {notAgreedExEulas:\"1,3\"} )");
  m_harness->Call("fromAppServiceAgreement( {zul_sessid:\"x\",ID:10} )");
  // The licence call carries no ID, yet the page acknowledges it, with 13. Both calls are
  // acknowledged at once, although the second dialog has to wait.
  ASSERT_GE(m_harness->WaitForCommand("received,13", from), 0) << Commands();
  ASSERT_GE(m_harness->WaitForCommand("received,10", from), 0) << Commands();

  EXPECT_EQ(Modal(), Json("licence"));
  // The body names the expansion whose licence is open. The numbers come from the list in the
  // call, so 3 follows 1.
  EXPECT_EQ(m_harness->Evaluate("document.body.getAttribute('data-expansion')"), Json("1"));
  EXPECT_EQ(Text("modal-step"), Json("Licence 1 of 2"));
  EXPECT_EQ(Text("modal-check-text"), Json("I accept the licence agreement for Ebb of Embers."));
  EXPECT_EQ(m_harness->Evaluate("document.getElementById('modal-accept').disabled"), "true");
  m_harness->Call("document.getElementById('modal-check').click()");
  Click("modal-accept");

  EXPECT_EQ(Modal(), Json("licence"));
  EXPECT_EQ(m_harness->Evaluate("document.body.getAttribute('data-expansion')"), Json("3"));
  // Declining takes two steps: this opens a question, and only the confirmation below counts as
  // the answer.
  Click("modal-decline");
  EXPECT_EQ(Modal(), Json("licence-decline"));
  Click("modal-confirm-decline");

  // Only now the terms; nothing was answered to the program yet (an answer reloads the page).
  EXPECT_EQ(Modal(), Json("terms"));
  // Both licences are decided by now, but the page holds the result back until the terms are
  // answered as well.
  EXPECT_TRUE(Answers(m_harness->Commands(), from).empty()) << Commands();
  m_harness->Call("document.getElementById('modal-check').click()");
  Click("modal-accept");
  ASSERT_GE(m_harness->WaitForCommand("login,svcagr", from), 0) << Commands();
  // Licence 3 was declined and is missing from the first command. The licences are answered before
  // the terms, and the list is compared whole, so nothing else may have been sent.
  EXPECT_EQ(Answers(m_harness->Commands(), from),
            (std::vector<std::string>{"eulaExOk,1", "eulaOk", "login,svcagr"}));
  // With no dialog left, the body has no such attribute.
  EXPECT_EQ(Modal(), "null");
  EXPECT_EQ(View(), Json("waiting"));
}

TEST_F(SitePagesTest, ALicenceStaysOpenWhateverElseTheProgramSaysUntilThePlayerAnswers) {
  Start();
  OpenStartPage("en", 4, "Checking HALCYON.");
  const std::size_t from = m_harness->Commands().size();
  m_harness->Call("fromAppExAgree( {notAgreedExEulas:\"1\"} )");
  // Four calls, tried one after another on the same open licence: the version check, the start of
  // a download, its progress and the ready call. Each of them would otherwise change what the page
  // shows.
  for (const char* call :
       {"fromAppStartVersionCheck( {versionChecking:'Checking HALCYON.',zul_sessid:'x',maxex:1,"
        "product:1,characreation:0,exregskip:0,ID:1} )",
        "fromAppStartDownload( {version:\"Downloading orvyn - 2025.12.10.0000.0000\",ID:2} )",
        "fromAppDownloadProgress( {version:\"Downloading orvyn - 2025.12.10.0000.0000\","
        "downloadsize:\"1.00MB/9.00MB\",remaintime:\" \",speed:\" \",progress: 11.00} )",
        "fromAppWaitPlay( {forceFocus:1,ID:6} )"}) {
    m_harness->Call(call);
    EXPECT_EQ(Modal(), Json("licence")) << call;
  }
  // The player's own dialogs do not push it aside either.
  Click("open-settings");
  Click("open-tools");
  EXPECT_EQ(Modal(), Json("licence"));
  // The box is still unticked, so none of the calls or clicks above has answered the licence on
  // the player's behalf.
  EXPECT_EQ(m_harness->Evaluate("document.getElementById('modal-accept').disabled"), "true");
  EXPECT_TRUE(Answers(m_harness->Commands(), from).empty()) << Commands();
  m_harness->Call("document.getElementById('modal-check').click()");
  Click("modal-accept");
  // The ready call came while the licence was open, and still the answer to the licence is the
  // only command sent.
  EXPECT_EQ(Answers(m_harness->Commands(), from), std::vector<std::string>{"eulaExOk,1"});
}

TEST_F(SitePagesTest, ADeclinedLicenceIsLeftOutOfTheAnswerAndTheLauncherStays) {
  Start();
  OpenStartPage("de", 4, "HALCYON wird geprüft.");
  const std::size_t from = m_harness->Commands().size();
  m_harness->Call("fromAppExAgree( {notAgreedExEulas:\"2\"} )");
  EXPECT_EQ(Modal(), Json("licence"));
  Click("modal-decline");
  EXPECT_EQ(Modal(), Json("licence-decline"));
  EXPECT_EQ(Text("modal-body"),
            Json("Ohne diese Lizenz wird „Die ertrunkene Krone“ nicht aktualisiert und kann "
                 "nicht gespielt werden. Bei der nächsten Anmeldung wirst du erneut gefragt."));
  Shot("licence-decline-de");
  // Back to the licence: nothing is declined yet.
  Click("modal-back");
  EXPECT_EQ(Modal(), Json("licence"));
  EXPECT_TRUE(Answers(m_harness->Commands(), from).empty()) << Commands();
  Click("modal-decline");
  Click("modal-confirm-decline");
  // With the only licence declined, the answer is still sent, but with no number after it. The
  // program is not left waiting.
  EXPECT_EQ(Answers(m_harness->Commands(), from), std::vector<std::string>{"eulaExOk"});
  EXPECT_EQ(View(), Json("waiting"));
}

// The bar's share and its text, as the player reads them.
struct Figure {
  double width;
  std::string text;
};

TEST_F(SitePagesTest, TheBarNeverRunsBackWithinAnUpdateAndTheTitleSaysWhatRunsNow) {
  Start();
  OpenStartPage("en", 4, "Checking HALCYON.");
  m_harness->Call(
      "fromAppStartVersionCheck( {versionChecking:'Checking HALCYON.',zul_sessid:'x',maxex:1,"
      "product:1,characreation:0,exregskip:0,ID:1} )");
  // Both figures are read from the page at the moment of the call. The style holds a text such as
  // 24.8%, and parseFloat drops the sign. An empty result, when the script threw, becomes -1,
  // because stod throws on an empty string and no step expects a negative width.
  const auto figure = [this] {
    const std::string width =
        m_harness->Evaluate("parseFloat(document.getElementById('progress-fill').style.width)");
    return Figure{std::stod(width.empty() ? "-1" : width), Text("stat-percent")};
  };
  const std::string game = "Downloading orvyn - 2025.12.10.0000.0000";
  const std::string install = "Updating orvyn - 2025.12.10.0000.0000";
  const std::string expansion = "Downloading: ex1 - 2025.12.11.0000.0000";
  // The percentage is passed as text so that it reaches the script as written, "24.80" for
  // instance, without C++ formatting the number.
  const auto download = [](const std::string& title, const char* percent) {
    return "fromAppDownloadProgress( {version:\"" + title +
           "\",downloadsize:\"9.90MB/188.43MB\",remaintime:\" \",speed:\" \",progress: " + percent +
           "} )";
  };
  // What the worker reported in one update: every stage starts its own figure again.
  const struct {
    std::string call;
    std::string title;
    double width;
    const char* text;
  } steps[] = {
      {"fromAppStartDownload( {version:\"" + game + "\",ID:2} )", game, 0.0, "\"0.0%\""},
      {download(game, "2.63"), game, 2.63, "\"2.6%\""},
      {download(game, "24.80"), game, 24.8, "\"24.8%\""},
      {"fromAppStartInstall( {version:\"" + install + "\",ID:3} )", install, 24.8, "\"24.8%\""},
      {"fromAppInstallProgress( {version:\"" + install +
           "\",remaintime:\" \",speed:\" \",progress:  0.00} )",
       install, 24.8, "\"24.8%\""},
      {"fromAppStartDownload( {version:\"" + expansion + "\",ID:2} )", expansion, 24.8,
       "\"24.8%\""},
      {download(expansion, "0.00"), expansion, 24.8, "\"24.8%\""},
      {download(expansion, "52.30"), expansion, 52.3, "\"52.3%\""},
  };
  for (const auto& step : steps) {
    m_harness->Call(step.call);
    const Figure shown = figure();
    // The bar is finer than the text: 2.63 must be in the width to within a thousandth, while the
    // text shows 2.6%.
    EXPECT_NEAR(shown.width, step.width, 0.001) << step.call;
    EXPECT_EQ(shown.text, step.text) << step.call;
    // The title follows each stage at once, even where the figure stands still.
    EXPECT_EQ(Text("progress-title"), Json(step.title)) << step.call;
  }
  Shot("download-figure-en");
  // A page loaded again during the same update goes on from there.
  OpenStartPage("en", 1, expansion);
  // Loading the page again discards its script's variables, so this shows that the figure is kept
  // somewhere that outlasts the page.
  EXPECT_EQ(figure().text, "\"52.3%\"");
  EXPECT_EQ(Text("progress-title"), Json(expansion));
  // The next update starts from nothing.
  m_harness->Call("fromAppWaitPlay( {forceFocus:0,ID:6} )");
  // Being ready to play fills the bar, whatever the last report said, and the version check below
  // sets it back to nothing. Only such a new start may lower the figure.
  EXPECT_EQ(figure().text, "\"100.0%\"");
  m_harness->Call(
      "fromAppStartVersionCheck( {versionChecking:'Checking HALCYON.',zul_sessid:'x',maxex:1,"
      "product:1,characreation:0,exregskip:0,ID:1} )");
  EXPECT_EQ(figure().text, "\"0.0%\"");
}

TEST_F(SitePagesTest, ALanguageSwitchDuringADownloadLeavesNoTextOfTheOldLanguage) {
  Start();
  const std::string english = "Downloading orvyn - 2025.12.10.0000.0000";
  OpenStartPage("en", 1, english);
  // The share is 5.26 in each report, so between calls only the language of the texts and the size
  // differ.
  const auto progress = [this](const std::string& title, const std::string& size,
                               const std::string& time) {
    m_harness->Call("fromAppDownloadProgress( {version:\"" + title + "\",downloadsize:\"" + size +
                    "\",remaintime:\"" + time + "\",speed:\" \",progress:  5.26} )");
  };
  progress(english, "9.90MB/188.43MB", "Time Remaining: Unknown");
  EXPECT_EQ(Text("stat-size"), Json("9.90MB/188.43MB"));
  const std::size_t from = m_harness->Commands().size();
  ChooseLanguage("de");
  ASSERT_GE(m_harness->WaitForCommand("config,lang,de,region,2", from), 0) << Commands();
  // Until the launcher's texts come in German, the page's own say what runs.
  EXPECT_EQ(Text("progress-title"), Json("Update wird heruntergeladen"));
  EXPECT_EQ(Text("stat-size"), Json(""));
  // The figure itself survives the switch and is written the German way, with a comma and a
  // no-break space before the sign: 5.26 becomes 5,3 %.
  EXPECT_EQ(Text("stat-percent"), Json("5,3\u00a0%"));
  // A report the launcher made before the switch.
  progress(english, "10.20MB/188.43MB", "Time Remaining: Unknown");
  // The late English report must not bring its title or its size back. The first report in German,
  // below, is shown again in full.
  EXPECT_EQ(Text("progress-title"), Json("Update wird heruntergeladen"));
  EXPECT_EQ(Text("stat-size"), Json(""));
  progress("orvyn wird heruntergeladen - 2025.12.10.0000.0000", "10,40 MB/188,43 MB",
           "Verbleibende Zeit: unbekannt");
  EXPECT_EQ(Text("progress-title"), Json("orvyn wird heruntergeladen - 2025.12.10.0000.0000"));
  EXPECT_EQ(Text("stat-size"), Json("10,40 MB/188,43 MB"));
  // The state line keeps the page's own words even when the title shows the launcher's.
  EXPECT_EQ(Text("state-text"), Json("Update wird heruntergeladen"));
  Shot("download-after-switch-de");
}

TEST_F(SitePagesTest, NothingIsPaintedBeforeThePagesTextsAreInPlace) {
  // A page whose script has not run (here: never will) shows none of its empty layout.
  testsupport::TempFolder site("orvyn-site-copy");
  // The pages are changed below, so the test works on a copy and leaves the real site as it is.
  std::filesystem::copy(ORVYN_PUBLISHER_SITE, site.Root(),
                        std::filesystem::copy_options::recursive);
  std::filesystem::remove(site.Path("launcher/launcher.js"));
  std::filesystem::remove(site.Path("account/login.js"));
  Start(std::string(), site.Root());
  const std::string shown = "getComputedStyle(document.body).visibility";
  // Loaded directly and not through OpenStartPage, which would wait for commands that a page
  // without its script never sends.
  ASSERT_TRUE(m_harness->Load(StartPage("ja")));
  // The body is hidden although no script has run, so the hiding comes from the page itself and
  // showing it is left to the script.
  EXPECT_EQ(m_harness->Evaluate(shown), Json("hidden"));
  ASSERT_TRUE(m_harness->Load(LoginPage() + "?rc_lang=de"));
  EXPECT_EQ(m_harness->Evaluate(shown), Json("hidden"));
}

TEST_F(SitePagesTest, TheLanguageListAndTheCheckboxesAreThePagesOwn) {
  Start();
  OpenStartPage("de", 0);
  // The list opens in the page, in the page's colours, not as the browser's white pop-up.
  Click("language-button");
  EXPECT_EQ(m_harness->Evaluate("document.getElementById('language-list').hidden"), "false");
  EXPECT_EQ(m_harness->Evaluate(
                "getComputedStyle(document.getElementById('language-list')).backgroundColor"),
            Json("rgb(12, 27, 46)"));
  // The result is an array, compared as JSON text, so both the names and their order count. Each
  // language is written in its own words.
  EXPECT_EQ(m_harness->Evaluate("Array.prototype.map.call(document.querySelectorAll("
                                "'#language-list li'), function (li) { return li.textContent; })"),
            "[\"日本語\",\"English\",\"Deutsch\",\"Français\"]");
  Shot("language-list-de");
  const std::size_t from = m_harness->Commands().size();
  m_harness->Call("document.querySelector('#language-list li[data-value=\"ja\"]').click()");
  // The page was opened in German with region 3, and that region stays when the language changes.
  ASSERT_GE(m_harness->WaitForCommand("config,lang,ja,region,3", from), 0) << Commands();
  EXPECT_EQ(Text("main-button"), Json("ログイン"));
  EXPECT_EQ(Text("language-button"), Json("日本語"));
  // Choosing an entry also closes the list.
  EXPECT_EQ(m_harness->Evaluate("document.getElementById('language-list').hidden"), "true");

  Click("open-settings");
  // This is a piece of script, not a value: the checks below build it into longer expressions, and
  // it is looked up anew in each.
  const std::string box = "document.querySelector('#modal-body input[type=checkbox]')";
  // Without the browser's own appearance the box is drawn by the page's style, which the size and
  // the colour below confirm.
  EXPECT_EQ(m_harness->Evaluate("getComputedStyle(" + box + ").appearance"), Json("none"));
  EXPECT_EQ(m_harness->Evaluate(box + ".getBoundingClientRect().width"), "18");
  EXPECT_NE(m_harness->Evaluate("getComputedStyle(" + box + ").backgroundColor"),
            Json("rgb(255, 255, 255)"));
  Shot("settings-ja");
}

TEST_F(SitePagesTest, ADamagedFileStaysBesideThePlayPanelUntilThePlayerDismissesIt) {
  Start();
  OpenStartPage("en", 3);
  std::size_t from = m_harness->Commands().size();
  m_harness->Call("fromAppStartFileCheck( {ID:4} )");
  // The list of errors has two entries, a mark and then the path; the panel shows the path as the
  // damaged file. Result 2 stands against the 0 of an intact check in the first test.
  m_harness->Call(
      "fromAppFinishedFileCheck( {result:2,errlist:['×','game/arcpack/ex0/020000.dat0'],"
      "code:20760,ID:5} )");
  ASSERT_GE(m_harness->WaitForCommand("received,5", from), 0);
  // The result is a panel in the page and not a dialog, so the tools can be opened and closed
  // below while it stays.
  EXPECT_EQ(Modal(), "null");
  EXPECT_EQ(m_harness->Evaluate("document.getElementById('file-check-result').hidden"), "false");
  EXPECT_EQ(Text("file-check-result-file"), Json("File: game/arcpack/ex0/020000.dat0"));
  EXPECT_EQ(Text("file-check-result-code"), Json("Error code: 20760"));
  EXPECT_EQ(Text("state-text"), Json("Damaged file found"));
  EXPECT_EQ(Text("progress-title"), Json("Damaged file found"));
  Shot("file-check-damaged-en");
  // It stays through the player's other doings and speaks the language switched to.
  Click("open-tools");
  m_harness->Call("document.querySelector('#modal-buttons .primary').click()");
  ChooseLanguage("de");
  // The result was reported before the switch and is not sent again, so the page has to write it
  // anew from what it kept.
  EXPECT_EQ(Text("file-check-result-code"), Json("Fehlercode: 20760"));
  EXPECT_EQ(Text("state-text"), Json("Beschädigte Datei gefunden"));
  Shot("file-check-damaged-de");
  from = m_harness->Commands().size();
  Click("file-check-result-dismiss");
  EXPECT_GE(m_harness->WaitForCommand("flieCheckEnd", from), 0);
  EXPECT_EQ(m_harness->Evaluate("document.getElementById('file-check-result').hidden"), "true");
  // Dismissing the result gives the state line back to the ready state, in the language chosen
  // meanwhile.
  EXPECT_EQ(Text("state-text"), Json("Bereit zum Spielen"));
}

// One row for each language code the launcher passes. The code and the document's language are
// separate fields because they differ for British English, en_gb against en-GB, and the two kinds
// of English also write dates differently.
struct LanguageCase {
  const char* rcLang;
  const char* documentLanguage;
  const char* signIn;
  const char* firstNewsDate;
};

// Takes over the whole fixture and adds the parameter, so each test below runs once for each
// language with its own server and view.
class EveryLanguageTest : public SitePagesTest,
                          public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(EveryLanguageTest, BothPagesSpeakTheLanguageTheLauncherPasses) {
  const LanguageCase& c = GetParam();
  Start();
  OpenStartPage(c.rcLang, 0);
  EXPECT_EQ(View(), "\"home\"");
  EXPECT_EQ(m_harness->Evaluate("document.documentElement.lang"), Json(c.documentLanguage));
  EXPECT_EQ(Text("main-button"), Json(c.signIn));
  EXPECT_EQ(m_harness->Evaluate("document.querySelector('.news-date').textContent"),
            Json(c.firstNewsDate));
  // An empty array, compared as JSON text: the page has recorded no missing text for this
  // language.
  EXPECT_EQ(m_harness->Evaluate("HalcyonBridge.missing"), "[]");
  Shot(std::string("start-") + c.rcLang);

  ASSERT_TRUE(m_harness->Load(LoginPage() + "?rc_lang=" + c.rcLang));
  EXPECT_EQ(m_harness->Evaluate("document.documentElement.lang"), Json(c.documentLanguage));
  EXPECT_EQ(m_harness->Evaluate("HalcyonBridge.missing"), "[]");
  Shot(std::string("login-") + c.rcLang);
}

// Every screen of the agreements, the update and the file check, as the player meets it in the
// language: each box's title fits its box, and no text is missing from the language.
TEST_P(EveryLanguageTest, TheAgreementsTheUpdateAndTheFileCheckFitInTheLanguage) {
  const LanguageCase& c = GetParam();
  const std::string language = c.rcLang;
  Start();
  OpenStartPage(language, 4);
  // An element whose content is wider than itself has a scrollWidth above its clientWidth. Both
  // the title and the dialog around it are measured. With no dialog in the page the script throws,
  // and the empty result is not "true".
  const std::string fits =
      "(function () { const t = document.getElementById('modal-title');"
      " const m = document.querySelector('.modal');"
      " return t.scrollWidth <= t.clientWidth && m.scrollWidth <= m.clientWidth; })()";
  // For screens with a dialog open: it measures first and then takes the picture. Screens without
  // one use Shot directly, since there is no title to measure.
  const auto shot = [&](const std::string& screen) {
    EXPECT_EQ(m_harness->Evaluate(fits), "true") << screen;
    Shot(screen + "-" + language);
  };
  // Two licences and the terms are queued at once, so one page leads through the licence, its
  // decline, the terms and their decline without another load.
  m_harness->Call("fromAppExAgree( {notAgreedExEulas:\"1,2\"} )");
  m_harness->Call("fromAppServiceAgreement( {zul_sessid:\"x\",ID:10} )");
  shot("tour-1-licence");
  m_harness->Call("document.getElementById('modal-check').click()");
  Click("modal-accept");
  Click("modal-decline");
  shot("tour-2-licence-decline");
  Click("modal-confirm-decline");
  shot("tour-3-terms");
  Click("modal-decline");
  shot("tour-4-terms-decline");

  // The decline question is still open at this point; loading the page again clears it away for
  // the update screens.
  OpenStartPage(language, 1, "2025.12.10.0000.0000");
  m_harness->Call(
      "fromAppDownloadProgress( {version:\"2025.12.10.0000.0000\",downloadsize:\"93.35/188.43\","
      "remaintime:\"1\",speed:\"12.6\",progress: 49.54} )");
  // Only the whole number is looked for, because the decimal mark and the space before the sign
  // depend on the language: 49.54 is 49.5% in English and 49,5 % in German.
  EXPECT_NE(Text("stat-percent").find("49"), std::string::npos);
  Shot("tour-5-download-" + language);
  Click("language-button");
  Shot("tour-6-language-list-" + language);
  // A second click on the same button closes the list again before the settings are opened.
  Click("language-button");
  Click("open-settings");
  shot("tour-7-settings");
  m_harness->Call("document.querySelector('#modal-buttons .primary').click()");

  OpenStartPage(language, 3);
  m_harness->Call(
      "fromAppFinishedFileCheck( {result:2,errlist:['×','game/arcpack/ex1/010000.win32.dat0'],"
      "code:20760,ID:5} )");
  EXPECT_EQ(m_harness->Evaluate("document.getElementById('file-check-result').hidden"), "false");
  Shot("tour-8-file-check-" + language);
  EXPECT_EQ(m_harness->Evaluate("HalcyonBridge.missing"), "[]");
}

// The last argument names each run after its code, for example en_gb. Googletest allows only
// letters, digits and underscores there and needs the names to differ, so the document's en-GB
// would not do. A new language needs one more row.
INSTANTIATE_TEST_SUITE_P(
    Languages, EveryLanguageTest,
    ::testing::Values(LanguageCase{"ja", "ja", "ログイン", "2025年12月10日"},
                      LanguageCase{"en", "en", "Sign in", "December 10, 2025"},
                      LanguageCase{"en_gb", "en-GB", "Sign in", "10 December 2025"},
                      LanguageCase{"de", "de", "Anmelden", "10. Dezember 2025"},
                      LanguageCase{"fr", "fr", "Se connecter", "10 décembre 2025"}),
    [](const auto& info) { return std::string(info.param.rcLang); });

}  // namespace
}  // namespace orvyn::tools
