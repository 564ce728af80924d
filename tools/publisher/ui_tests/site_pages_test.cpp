// The publisher's pages in a real WebKitGTK view, with the test playing the launcher's side of
// the bridge: the commands the page sends, the calls the program makes, and how each stage looks.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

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

  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orvyn-site-pages-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_data = pattern;
    std::ofstream(m_data + "/patches.list") << "# no patches\n";
  }

  void TearDown() override {
    m_harness.reset();
    if (m_server)
      m_server->Stop();
    std::error_code error;
    std::filesystem::remove_all(m_data, error);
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

  std::string m_data;
  std::unique_ptr<PublisherServer> m_server;
  std::unique_ptr<PageHarness> m_harness;
};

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
