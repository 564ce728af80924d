// The publisher's pages in a real WebKitGTK view, with the test playing the launcher's side of
// the bridge: the commands the page sends, the calls the program makes, and how each stage looks.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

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
  return "fromAppConfig( {lang:\"" + language + "\",region:" + std::to_string(region) +
         ",eula:0,startup:0,issteam:0,query:\"none\",ver:\"2025.12.01.0000.0000(4711)\","
         "skip_confirm_expansion_install_dialog:\"0\",  installedExVersions:\"1\",  "
         "dx11available:\"0\",  dx11enabled:\"0\",maxex:\"-1\",characreation:\"0\"} )";
}

// A script string literal of a plain text (no quotes or back slashes in it).
std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

// How Evaluate gives back a text.
std::string Json(const std::string& text) {
  return "\"" + text + "\"";
}

class SitePagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gtk_init(nullptr, nullptr); }

  void SetUp() override { m_folder.Write("patches.list", "# no patches\n"); }

  void TearDown() override {
    m_harness.reset();
    if (m_server)
      m_server->Stop();
  }

  void Start(const std::string& autoAccount = std::string()) {
    PublisherOptions options;
    options.dataFolder = m_data;
    options.site.folder = ORVYN_PUBLISHER_SITE;
    options.site.autoAccount = autoAccount;
    options.site.autoPauseMs = 50;
    m_server = std::make_unique<PublisherServer>(options);
    std::string error;
    ASSERT_TRUE(m_server->Start(error)) << error;
    m_harness = std::make_unique<PageHarness>(TestCaCertificate());
  }

  std::string Origin() const {
    return "https://127.0.0.1:" + std::to_string(m_server->HttpsPort());
  }
  std::string StartPage(const std::string& language) const {
    return Origin() + "/version_4_0_win/index.html?rc_lang=" + language + "&time=2025-12-31-23";
  }
  std::string LoginPage() const { return Origin() + "/account/content/orvynlogin"; }

  // What the launcher does for every start page it shows: the page asks for its configuration
  // and the resume state, and acknowledges the state.
  void OpenStartPage(const std::string& language, int state, const std::string& version = "") {
    const std::size_t from = m_harness->Commands().size();
    ASSERT_TRUE(m_harness->Load(StartPage(language)));
    ASSERT_GE(m_harness->WaitForCommand("requestResumeInfo", from), 0) << Commands();
    const bool japanese = language == "ja";
    m_harness->Call(ConfigCall(language == "en_gb" ? "en" : language, japanese           ? 1
                                                                      : language == "en" ? 2
                                                                                         : 3));
    const std::string info =
        version.empty() ? "{state:" + std::to_string(state) + ",ID:9}"
                        : "{state:" + std::to_string(state) + ",version:\"" + version + "\",ID:9}";
    m_harness->Call("fromAppResumeInfo( " + info + " )");
    ASSERT_GE(m_harness->WaitForCommand("received,9", from), 0) << Commands();
  }

  std::string View() { return m_harness->Evaluate("document.body.getAttribute('data-view')"); }
  std::string Modal() { return m_harness->Evaluate("document.body.getAttribute('data-modal')"); }
  std::string Text(const std::string& id) {
    return m_harness->Evaluate("document.getElementById('" + id + "').textContent");
  }
  void Click(const std::string& id) {
    m_harness->Call("document.getElementById('" + id + "').click()");
  }
  void Shot(const std::string& name) { EXPECT_FALSE(m_harness->Screenshot(name).empty()) << name; }
  std::string Commands() const { return ::testing::PrintToString(m_harness->Commands()); }

  // Signs in on the login page as a player would; the command the page sent, or "".
  std::string SignInOnLoginPage(const std::string& user, const std::string& password) {
    const std::size_t from = m_harness->Commands().size();
    m_harness->Call("document.getElementById('user').value = " + Quoted(user) +
                    "; document.getElementById('password').value = " + Quoted(password) +
                    "; document.getElementById('submit').click()");
    const long at = m_harness->WaitForCommand(
        [](const std::string& command) { return command.rfind("login,", 0) == 0; }, from,
        std::chrono::seconds(5));
    return at < 0 ? std::string() : m_harness->Commands()[static_cast<std::size_t>(at)];
  }

  testsupport::TempFolder m_folder{"orvyn-site-pages"};
  std::string m_data = m_folder.Root();
  std::unique_ptr<PublisherServer> m_server;
  std::unique_ptr<PageHarness> m_harness;
};

TEST_F(SitePagesTest, ASignInFromTheStartPageToPlayThroughEveryStage) {
  Start();
  OpenStartPage("en_gb", 0);
  EXPECT_EQ(m_harness->Commands().at(0), "permissionFromApp,1");
  EXPECT_EQ(m_harness->Commands().at(1), "requestConfig");
  EXPECT_EQ(m_harness->Commands().at(2), "requestResumeInfo");
  Shot("stage-1-start");

  // Sign in: the page asks for the login page, the program names it, the top frame goes there.
  std::size_t from = m_harness->Commands().size();
  Click("main-button");
  ASSERT_GE(m_harness->WaitForCommand("requestLoginUrl", from), 0) << Commands();
  m_harness->Call("fromAppLoginUrl( '" + LoginPage() + "' )");
  ASSERT_TRUE(m_harness->WaitForLoad());
  EXPECT_EQ(m_harness->CurrentUrl(), LoginPage() + "?rc_lang=en_gb");
  Shot("stage-2-login");
  EXPECT_EQ(SignInOnLoginPage("player", "wrong"), "");
  EXPECT_EQ(m_harness->Evaluate("document.body.getAttribute('data-error')"),
            Json("login.error.credentials"));
  Shot("stage-2-login-refused");
  const std::string login = SignInOnLoginPage("player", "tidewake");
  const std::regex expected(
      "login,auth,ok,0,([A-Za-z0-9]{24}),maxex,1,product,1,startup,terms,0,region,3,playable,1,"
      "sid,([A-Za-z0-9]{24})");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(login, match, expected)) << login;
  EXPECT_EQ(match[1], match[2]);
  EXPECT_EQ(login.find("tidewake"), std::string::npos);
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
  EXPECT_EQ(m_harness->Evaluate("document.getElementById('modal-accept').disabled"), "true");
  Shot("stage-4-terms");
  m_harness->Call("document.getElementById('modal-check').click()");
  Click("modal-accept");
  const long eula = m_harness->WaitForCommand("eulaOk", from);
  const long agreed = m_harness->WaitForCommand("login,svcagr", from);
  ASSERT_GE(eula, 0) << Commands();
  EXPECT_GT(agreed, eula);

  // Download and install progress, as the worker reports them.
  OpenStartPage("en_gb", 1);
  from = m_harness->Commands().size();
  m_harness->Call(
      "fromAppStartDownload( {version:\"Downloading orvyn - 2025.12.10.0000.0000\",ID:2} )");
  ASSERT_GE(m_harness->WaitForCommand("received,2", from), 0);
  m_harness->Call(
      "fromAppDownloadProgress( {version:\"Downloading orvyn - 2025.12.10.0000.0000\","
      "downloadsize:\"118.4 MB / 256.0 MB\",remaintime:\"Time Remaining: Approximately 2 "
      "min\",speed:\"12.6 MB/s\",progress: 46.25} )");
  EXPECT_EQ(View(), Json("download"));
  EXPECT_EQ(Text("stat-speed"), Json("12.6 MB/s"));
  EXPECT_EQ(Text("stat-percent"), Json("46.3 %"));
  Shot("stage-5-download");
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
  EXPECT_EQ(Text("main-button"), Json("Play"));
  Shot("stage-7-ready");
  from = m_harness->Commands().size();
  Click("file-check");
  EXPECT_GE(m_harness->WaitForCommand("fileCheckStart", from), 0);
  EXPECT_GE(m_harness->WaitForCommand("fileCheck", from), 0);
  m_harness->Call("fromAppStartFileCheck( {ID:4} )");
  m_harness->Call(
      "fromAppFileCheckProgress( {progress:'40.00',remaintime:'Time Remaining: "
      "Approximately 1 min'} )");
  ASSERT_GE(m_harness->WaitForCommand("received,4", from), 0);
  EXPECT_EQ(View(), Json("filecheck"));
  Shot("stage-8-file-check");
  m_harness->Call(
      "fromAppFinishedFileCheck( {result:2,errlist:['A file is damaged.<br/>Error "
      "20760','game/arcpack/ex0/020000.dat0'],ID:5} )");
  ASSERT_GE(m_harness->WaitForCommand("received,5", from), 0);
  EXPECT_EQ(Modal(), Json("filecheck-result"));
  EXPECT_EQ(m_harness->Evaluate("document.querySelectorAll('#modal-body br').length"), "1");
  Shot("stage-9-file-check-result");
  m_harness->Call("document.querySelector('#modal-buttons .primary').click()");
  EXPECT_GE(m_harness->WaitForCommand("flieCheckEnd", from), 0);

  Click("open-tools");
  Shot("stage-10-tools");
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
  EXPECT_NE(SignInOnLoginPage("player", "tidewake").find(",terms,1,"), std::string::npos);
}

TEST_F(SitePagesTest, ThePagesActOnTheirOwnWhenThePublisherSaysSo) {
  Start("player");
  OpenStartPage("en", 0);
  EXPECT_EQ(m_harness->Evaluate("document.getElementById('auto-badge').hidden"), "false");
  ASSERT_GE(m_harness->WaitForCommand("requestLoginUrl", 0), 0) << Commands();
  m_harness->Call("fromAppLoginUrl( '" + LoginPage() + "' )");
  ASSERT_TRUE(m_harness->WaitForLoad());
  const long login = m_harness->WaitForCommand(
      [](const std::string& command) { return command.rfind("login,auth,ok,", 0) == 0; }, 0);
  ASSERT_GE(login, 0) << Commands();

  OpenStartPage("en", 4);
  std::size_t from = m_harness->Commands().size();
  m_harness->Call("fromAppServiceAgreement( {zul_sessid:\"x\",ID:10} )");
  EXPECT_GE(m_harness->WaitForCommand("login,svcagr", from), 0) << Commands();
  m_harness->Call("fromAppExAgree( {notAgreedExEulas:\"1,3\"} )");
  EXPECT_GE(m_harness->WaitForCommand("eulaExOk,1,3", from), 0) << Commands();
  m_harness->Call("fromAppWaitPlay( {forceFocus:1,ID:6} )");
  EXPECT_GE(m_harness->WaitForCommand("startPlay", from), 0) << Commands();

  // Once signed in, a page back at the start waits for the player.
  OpenStartPage("en", 0);
  from = m_harness->Commands().size();
  m_harness->Pump(std::chrono::milliseconds(400));
  EXPECT_LT(m_harness->WaitForCommand("requestLoginUrl", from, std::chrono::milliseconds(100)), 0);
}

TEST_F(SitePagesTest, TheProgramsTextsAreShownAsTextNeverAsMarkup) {
  Start();
  OpenStartPage("en", 1);
  m_harness->Call("fromAppStartDownload( {version:\"<img src=x id=planted>one<br/>two\",ID:2} )");
  EXPECT_EQ(m_harness->Evaluate("document.getElementById('planted') === null"), "true");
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
  EXPECT_EQ(m_harness->Commands().at(static_cast<std::size_t>(ended) - 1), "dialogEnd,1");

  ASSERT_TRUE(m_harness->Load(LoginPage() + "?rc_lang=fr"));
  from = m_harness->Commands().size();
  Click("softkey-toggle");
  ASSERT_GE(m_harness->WaitForCommand("softkey,1", from), 0);
  m_harness->Call("fromAppSoftkey( {state:1,ID:11} )");
  EXPECT_GE(m_harness->WaitForCommand("received,11", from), 0);
  EXPECT_EQ(m_harness->Evaluate("document.getElementById('softkey').hidden"), "false");
  Shot("login-softkey-fr");

  // The language pickers tell the program and turn the page at once.
  OpenStartPage("en", 0);
  from = m_harness->Commands().size();
  m_harness->Call(
      "const l = document.getElementById('language'); l.value = 'de';"
      "l.dispatchEvent(new Event('change'))");
  EXPECT_GE(m_harness->WaitForCommand("config,lang,de,region,2", from), 0) << Commands();
  EXPECT_EQ(Text("main-button"), Json("Anmelden"));
}

struct LanguageCase {
  const char* rcLang;
  const char* documentLanguage;
  const char* signIn;
  const char* firstNewsDate;
};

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
  EXPECT_EQ(m_harness->Evaluate("HalcyonBridge.missing"), "[]");
  Shot(std::string("start-") + c.rcLang);

  ASSERT_TRUE(m_harness->Load(LoginPage() + "?rc_lang=" + c.rcLang));
  EXPECT_EQ(m_harness->Evaluate("document.documentElement.lang"), Json(c.documentLanguage));
  EXPECT_EQ(m_harness->Evaluate("HalcyonBridge.missing"), "[]");
  Shot(std::string("login-") + c.rcLang);
}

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
