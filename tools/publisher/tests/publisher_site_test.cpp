// The pages' routes, headers and sign-in service, asked directly as the https server asks them.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/publisher/demo_accounts.h"
#include "tools/publisher/form_fields.h"
#include "tools/publisher/json_text.h"
#include "tools/publisher/publisher_site.h"

namespace orvyn::tools {
namespace {

// Has to match the port written in `kHost`: this one is handed to Answer, while the text goes into
// the Host and Origin headers and the expected addresses.
constexpr std::uint16_t kPort = 4443;
constexpr const char* kHost = "127.0.0.1:4443";

RecordedRequest Get(const std::string& target) {
  RecordedRequest request;
  request.method = "GET";
  request.target = target;
  request.headers = {{"Host", kHost}};
  return request;
}

RecordedRequest Post(const std::string& target, const std::string& body,
                     const std::string& origin = std::string("https://") + kHost) {
  RecordedRequest request;
  request.method = "POST";
  request.target = target;
  // Content-Type must stay the second header, because the sign-in test replaces it by its index.
  request.headers = {{"Host", kHost}, {"Content-Type", "application/x-www-form-urlencoded"}};
  if (!origin.empty())
    request.headers.emplace_back("Origin", origin);
  request.body = body;
  return request;
}

// Compares names exactly and returns the first match, so the spelling the site uses is tested
// along with the value.
std::string HeaderOf(const TestResponse& response, const std::string& name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name)
      return value;
  }
  return "(none)";
}

class PublisherSiteTest : public ::testing::Test {
 protected:
  // Every call builds a new site over the fixture's `m_accounts`. An empty name means no automatic
  // sign-in; the pause of 250 shows up in the generated configuration.
  PublisherSite Site(const std::string& autoAccount = std::string()) {
    SiteOptions options;
    options.folder = ORVYN_PUBLISHER_SITE;
    options.autoAccount = autoAccount;
    options.autoPauseMs = 250;
    return PublisherSite(options, m_accounts);
  }
  DemoAccounts m_accounts;
};

TEST_F(PublisherSiteTest, PagesAndAssetsLieAtTheTablesPaths) {
  auto site = Site();
  struct Case {
    std::string target;
    std::string file;  // below the site folder; "" when refused
    std::string type;
  };
  // The accepted targets cover a query that is ignored, a bare folder that leads to its index
  // page, and the shared files reachable below both page prefixes. The refused ones try a parent
  // folder, a hidden name, an encoded zero byte, a missing file and an unlisted ending.
  const Case cases[] = {
      {"/version_4_0_win/index.html?rc_lang=en_gb&time=2025-12-31-23", "launcher/index.html",
       "text/html; charset=utf-8"},
      {"/version_4_0_win/", "launcher/index.html", "text/html; charset=utf-8"},
      {"/version_4_0_win/launcher.js", "launcher/launcher.js", "text/javascript; charset=utf-8"},
      {"/version_4_0_win/shared/base.css", "shared/base.css", "text/css; charset=utf-8"},
      {"/version_4_0_win/shared/tide.svg", "shared/tide.svg", "image/svg+xml"},
      {"/account/content/orvynlogin", "account/orvynlogin.html", "text/html; charset=utf-8"},
      {"/account/content/orvynlogin?rc_lang=ja", "account/orvynlogin.html",
       "text/html; charset=utf-8"},
      {"/account/content/login.js", "account/login.js", "text/javascript; charset=utf-8"},
      {"/account/content/shared/bridge.js", "shared/bridge.js", "text/javascript; charset=utf-8"},
      {"/account/manage", "account/manage.html", "text/html; charset=utf-8"},
      // Nothing outside the page folders, nothing hidden, nothing of another kind.
      {"/version_4_0_win/../account/login.js", "", ""},
      {"/version_4_0_win/shared/../../CMakeLists.txt", "", ""},
      {"/version_4_0_win/.hidden.js", "", ""},
      {"/version_4_0_win/index.html%00.js", "", ""},
      {"/version_4_0_win/missing.js", "", ""},
      {"/account/content/orvynlogin.html.bak", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const auto answer = site.Answer(Get(c.target), kPort);
    // An empty optional means that the target is not the site's at all. A refused page still
    // belongs to it and has to come back as a 404.
    ASSERT_TRUE(answer.has_value());
    if (c.file.empty()) {
      EXPECT_EQ(answer->status, 404);
      continue;
    }
    EXPECT_EQ(answer->status, 200);
    // The answer names a file relative to the site folder instead of carrying its content.
    EXPECT_EQ(answer->bodyFile, c.file);
    EXPECT_EQ(HeaderOf(*answer, "Content-Type"), c.type);
    EXPECT_EQ(HeaderOf(*answer, "Cache-Control"), "no-store");
    if (c.type.rfind("text/html", 0) == 0) {
      // No inline script, nothing from elsewhere, never framed.
      const std::string policy = HeaderOf(*answer, "Content-Security-Policy");
      EXPECT_NE(policy.find("script-src 'self'"), std::string::npos) << policy;
      EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos) << policy;
      EXPECT_EQ(HeaderOf(*answer, "X-Frame-Options"), "DENY");
    }
  }
  // The version checks and tokens are not the pages' business.
  EXPECT_FALSE(site.Answer(Get("/http/win32/r_game/v0"), kPort).has_value());
  EXPECT_FALSE(site.Answer(Get("/gen_token"), kPort).has_value());
  // A page's path with the wrong method is still the site's own, so it gets a 405 and not an empty
  // optional.
  EXPECT_EQ(site.Answer(Post("/version_4_0_win/index.html", ""), kPort)->status, 405);
}

TEST_F(PublisherSiteTest, SignInChecksTheDemoAccounts) {
  auto site = Site();
  const auto good =
      site.Answer(Post("/account/content/api/signin", "user=player&password=tidewake"), kPort);
  ASSERT_TRUE(good.has_value());
  EXPECT_EQ(good->status, 200);
  EXPECT_EQ(HeaderOf(*good, "Content-Type"), "application/json");
  EXPECT_NE(good->body.find("\"ok\":true"), std::string::npos) << good->body;
  // The terms flag is 0 on this first sign-in; the end of the test expects 1.
  EXPECT_NE(good->body.find("\"maxex\":1,\"product\":1,\"region\":3,\"playable\":1,\"terms\":0"),
            std::string::npos)
      << good->body;
  const auto sidAt = good->body.find("\"sid\":\"");
  ASSERT_NE(sidAt, std::string::npos);
  // Skips the seven characters of the key, its quotes and the colon, then takes 24. A shorter id
  // would pull in its closing quote and fail the check for letters and digits.
  const std::string sid = good->body.substr(sidAt + 7, 24);
  EXPECT_EQ(sid.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
            std::string::npos);

  // 401 is for a well-formed request with a wrong password or an unknown user. 400 is for one that
  // is not a proper sign-in: a missing field, a broken escape, a foreign origin, another content
  // type, or GET.
  struct Refused {
    RecordedRequest request;
    int status;
  };
  RecordedRequest plainText = Post("/account/content/api/signin", "user=player&password=tidewake");
  plainText.headers[1].second = "text/plain";
  const Refused refused[] = {
      {Post("/account/content/api/signin", "user=player&password=Tidewake"), 401},
      {Post("/account/content/api/signin", "user=nobody&password=tidewake"), 401},
      {Post("/account/content/api/signin", "user=player"), 400},
      {Post("/account/content/api/signin", "user=player&password=%zz"), 400},
      {Post("/account/content/api/signin", "user=player&password=tidewake",
            "https://elsewhere.invalid"),
       400},
      {plainText, 400},
      {Get("/account/content/api/signin?user=player&password=tidewake"), 400},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.request.method + " " + r.request.body);
    const auto answer = site.Answer(r.request, kPort);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, r.status);
    // Not even the field's name may appear in a refusal.
    EXPECT_EQ(answer->body.find("sid"), std::string::npos);
  }

  // Accepting the terms under the session is remembered for the next sign-in.
  EXPECT_EQ(site.Answer(Post("/version_4_0_win/api/terms", "sid=" + sid), kPort)->status, 200);
  EXPECT_EQ(site.Answer(Post("/version_4_0_win/api/terms", "sid=unknown"), kPort)->status, 404);
  // Repeats the first sign-in unchanged, so the flag can differ only through the accepted terms.
  const auto again =
      site.Answer(Post("/account/content/api/signin", "user=player&password=tidewake"), kPort);
  EXPECT_NE(again->body.find("\"terms\":1"), std::string::npos) << again->body;
}

TEST_F(PublisherSiteTest, TheSiteConfigurationNamesTheAddressesAndTheAutoAccount) {
  // Asserted on the body, not on a file name: this script is put together for the request. It is
  // asked below one page prefix here and below the other further down.
  const auto plain = Site().Answer(Get("/version_4_0_win/shared/site-config.js"), kPort);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(HeaderOf(*plain, "Content-Type"), "text/javascript; charset=utf-8");
  EXPECT_NE(plain->body.find("\"loginPage\":\"https://127.0.0.1:4443/account/content/orvynlogin\""),
            std::string::npos)
      << plain->body;
  EXPECT_NE(plain->body.find("\"accountPage\":\"https://127.0.0.1:4443/account/manage\""),
            std::string::npos);
  EXPECT_NE(plain->body.find("\"auto\":null"), std::string::npos);

  auto automatic = Site("veteran");
  const auto acting = automatic.Answer(Get("/account/content/shared/site-config.js"), kPort);
  // Only the account's name was given to the site; the password comes from the demo accounts.
  EXPECT_NE(acting->body.find("\"auto\":{\"account\":\"veteran\",\"password\":\"tidewake\","
                              "\"pauseMs\":250,\"licence\":\"accept\"}"),
            std::string::npos)
      << acting->body;

  std::string error;
  EXPECT_TRUE(Site("veteran").Check(error)) << error;
  // An automatic account has to exist among the demo accounts, or the site fails its check.
  EXPECT_FALSE(Site("nobody").Check(error));
  // Only the folder is set, to a path that does not exist.
  SiteOptions empty;
  empty.folder = "/nonexistent";
  EXPECT_FALSE(PublisherSite(empty, m_accounts).Check(error));
}

TEST(FormFieldsTest, DecodesAndRefuses) {
  // A plus sign becomes a blank, and escapes work with small and capital hex digits: %41, %2c and
  // %3D give "A,=". A name without an equals sign counts as a field with an empty value.
  const auto fields = ParseFormFields("user=a+b&password=%41%2c%3D&empty=&flag");
  ASSERT_TRUE(fields.has_value());
  EXPECT_EQ(fields->at("user"), "a b");
  EXPECT_EQ(fields->at("password"), "A,=");
  EXPECT_EQ(fields->at("empty"), "");
  EXPECT_EQ(fields->at("flag"), "");
  // Three broken escapes (cut short, not hex, a lone percent sign) and a name of 2000 characters.
  // One bad field refuses the whole form.
  for (const std::string& bad :
       std::vector<std::string>{"a=%4", "a=%g0", "a=%", std::string(2000, 'x') + "=1"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseFormFields(bad).has_value());
  }
  std::string many;
  // Runs up to and including the maximum, which makes one field too many.
  for (int i = 0; i <= static_cast<int>(MAX_FORM_FIELDS); ++i)
    many += "f" + std::to_string(i) + "=1&";
  EXPECT_FALSE(ParseFormFields(many).has_value());
}

TEST(JsonTextTest, EscapesWhatCouldEndTheStringOrTheScript) {
  EXPECT_EQ(JsonString("plain"), "\"plain\"");
  EXPECT_EQ(JsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(JsonString("</script>&\n"), "\"\\u003c/script\\u003e\\u0026\\u000a\"");
  // The three bytes are U+2028 in UTF-8, which older JavaScript treats as a line end inside a
  // string. The letter after the last escape must not be a hex digit, or the compiler would read
  // it as part of that escape.
  EXPECT_EQ(JsonString("x\xE2\x80\xA8y"), "\"x\\u2028y\"");
  // Other text outside ASCII passes through as it is.
  EXPECT_EQ(JsonString("日本"), "\"日本\"");
}

}  // namespace
}  // namespace orvyn::tools
