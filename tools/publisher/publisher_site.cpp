/*
 * Maps a request path to one of three things: a file of the site folder, a script built on the
 * spot, or a form post answered in JSON. The fixed paths come from the publisher table, while
 * links and the origin check use the host the request named. Answer picks the route and returns
 * nothing for a path that is not the site's, so the caller can try its other services. Sign-in
 * hands the page a session id, which the page later posts back to accept the terms; both work on
 * the account store shared with the owner of the site. Check tells beforehand whether the folder
 * and the automatic account are usable.
 */
#include "tools/publisher/publisher_site.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "suite/publisher/publisher_addresses.h"
#include "tools/publisher/form_fields.h"
#include "tools/publisher/json_text.h"
#include "tools/testserver/served_file.h"

namespace orvyn::tools {
namespace {

// The pages load nothing from elsewhere and run no inline script, the login page cannot be
// framed, and only the pages' own origin is posted to.
constexpr const char* kContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "connect-src 'self'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'";

// Counted below the site's own subfolder, so "css/a.css" passes and "css/x/a.css" does not.
constexpr std::size_t kMaxSegments = 2;

// Pairs a file name ending with the header value sent for it. The table doubles as the list of
// servable kinds, since a name with no entry is answered 404; a new asset kind needs a row here.
struct ContentType {
  const char* extension;
  const char* type;
};
constexpr std::array<ContentType, 5> kContentTypes = {{
    {".html", "text/html; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
}};

// Returns null when no ending matches. The comparison is case-sensitive, so "a.PNG" has no type.
const char* ContentTypeOf(const std::string& name) {
  for (const auto& entry : kContentTypes) {
    const std::string extension = entry.extension;
    // Strictly longer, so a bare ".css" with nothing before the dot has no type; it also keeps the
    // subtraction below from wrapping around.
    if (name.size() > extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0) {
      return entry.type;
    }
  }
  return nullptr;
}

// One or two segments of letters, digits, '_', '-' and '.', none starting with '.'.
bool IsServedName(const std::string& relative) {
  std::size_t segments = 0;
  std::size_t start = 0;
  // Runs with start equal to the size as well, so that an empty name and a trailing slash reach
  // the empty-segment test. For "a/", the second round has start 2 and end 2 and is refused; for
  // "a", start becomes 2, past the size of 1, and the loop ends.
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string::npos)
      end = relative.size();
    // Refusing a leading dot covers "." and ".." as well as hidden files. The count goes up once
    // per segment, and the third one fails here.
    if (end == start || relative[start] == '.' || ++segments > kMaxSegments)
      return false;
    for (std::size_t i = start; i < end; ++i) {
      const char c = relative[i];
      const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
      if (!allowed)
        return false;
    }
    start = end + 1;
  }
  return true;
}

// Cuts scheme and host off a URL, keeping the slash that begins the path. The search starts 3
// characters past the scheme's end, or the slashes of "://" would be taken for the path. A URL
// with no path gives "/".
std::string PathOf(const std::string& url) {
  const std::size_t scheme = url.find("://");
  const std::size_t slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return slash == std::string::npos ? std::string("/") : url.substr(slash);
}

// Header names are case-insensitive in HTTP, so "host" and "Host" must both be found. The first
// match wins, and the pointer is valid only as long as the request is.
const std::string* FindHeaderAnyCase(const RecordedRequest& request, const std::string& name) {
  for (const auto& [key, value] : request.headers) {
    if (key.size() == name.size() &&
        std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
          // The cast matters because tolower is undefined for negative values, which a plain char
          // above 127 can have.
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        })) {
      return &value;
    }
  }
  return nullptr;
}

// Put on the replies built in this file, the refusals included. no-store keeps a browser from
// reusing an old session id or an old generated script.
void AddCommonHeaders(TestResponse& response) {
  response.headers.emplace_back("Cache-Control", "no-store");
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  response.headers.emplace_back("Referrer-Policy", "no-referrer");
}

TestResponse Plain(int status, const std::string& reason) {
  TestResponse response;
  response.status = status;
  response.reason = reason;
  response.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
  response.body = reason + "\n";
  AddCommonHeaders(response);
  return response;
}

TestResponse Json(int status, const std::string& reason, const std::string& body) {
  TestResponse response;
  response.status = status;
  response.reason = reason;
  response.headers.emplace_back("Content-Type", "application/json");
  response.body = body;
  AddCommonHeaders(response);
  return response;
}

// A text shorter than the prefix compares unequal, so it is simply not a match.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The host and port the client asked for, when the table accepts them; else loopback.
std::string HostOf(const RecordedRequest& request, std::uint16_t port) {
  if (const std::string* host = FindHeaderAnyCase(request, "Host")) {
    if (suite::PublisherAddresses::FromText(host->c_str()).IsOverridden())
      return *host;
  }
  return "127.0.0.1:" + std::to_string(port);
}

// A post from one of the publisher's own pages: form-encoded, and from the same origin when the
// browser names one.
bool IsOwnFormPost(const RecordedRequest& request, const std::string& host) {
  if (request.method != "POST")
    return false;
  const std::string* type = FindHeaderAnyCase(request, "Content-Type");
  if (type == nullptr || !StartsWith(*type, "application/x-www-form-urlencoded"))
    return false;
  // A post without an Origin header passes. When there is one, it must equal https plus the host
  // chosen by HostOf, port included.
  const std::string* origin = FindHeaderAnyCase(request, "Origin");
  return origin == nullptr || *origin == "https://" + host;
}

}  // namespace

// The accounts are held by reference and must outlive the site; the options are the site's own
// copy.
PublisherSite::PublisherSite(SiteOptions options, DemoAccounts& accounts)
    : m_options(std::move(options)), m_accounts(accounts) {}

std::string PublisherSite::LauncherBasePath() {
  return PathOf(suite::PublisherAddresses::FromText(nullptr).LauncherPageBase());
}
std::string PublisherSite::LoginPagePath() {
  return PathOf(suite::PublisherAddresses::FromText(nullptr).LoginPage());
}
// Keeps the last slash, so "/account/content/orvynlogin" gives "/account/content/" and names can
// be appended directly.
std::string PublisherSite::LoginFolderPath() {
  const std::string page = LoginPagePath();
  return page.substr(0, page.rfind('/') + 1);
}
std::string PublisherSite::AccountPagePath() {
  return PathOf(suite::PublisherAddresses::FromText(nullptr).AccountManagementPage());
}
std::string PublisherSite::SignInPath() {
  return LoginFolderPath() + "api/signin";
}
std::string PublisherSite::TermsPath() {
  return LauncherBasePath() + "api/terms";
}

// Stops at the first problem and leaves its reason in error. The generated site-config.js is not
// looked for, as it has no file; further assets are not checked here and give 404 when requested.
bool PublisherSite::Check(std::string& error) const {
  for (const char* page : {"launcher/index.html", "account/orvynlogin.html", "account/manage.html",
                           "shared/bridge.js", "shared/strings.js"}) {
    if (!OpenServedFile(m_options.folder, page)) {
      error = "the site folder " + m_options.folder + " has no " + page;
      return false;
    }
  }
  if (!m_options.autoAccount.empty()) {
    bool known = false;
    for (const auto& account : m_accounts.Accounts())
      known = known || account.name == m_options.autoAccount;
    if (!known) {
      error = "no demo account is called " + m_options.autoAccount;
      return false;
    }
  }
  return true;
}

// The order of the tests matters, because the paths nest: both services and the shared files lie
// below the launcher base or the login folder, and the general prefix branches would otherwise
// claim them.
std::optional<TestResponse> PublisherSite::Answer(const RecordedRequest& request,
                                                  std::uint16_t port) {
  // The query is dropped before matching. Without a '?', find gives npos and substr keeps the
  // whole target.
  const std::string path = request.target.substr(0, request.target.find('?'));
  const std::string host = HostOf(request, port);
  const std::string base = LauncherBasePath();
  const std::string loginFolder = LoginFolderPath();

  // The two services come before the GET test further down, since they take posts; they check the
  // method themselves.
  if (path == SignInPath())
    return SignIn(request, host);
  if (path == TermsPath())
    return AcceptTerms(request, host);

  std::string folder;
  std::string relative;
  // The bare base path needs this exact match: as a prefix it would leave an empty name, which
  // ServeFile refuses.
  if (path == base || path == base + "index.html") {
    folder = "launcher";
    relative = "index.html";
  } else if (path == LoginPagePath()) {
    folder = "account";
    relative = "orvynlogin.html";
  } else if (path == AccountPagePath()) {
    folder = "account";
    relative = "manage.html";
  } else if (StartsWith(path, base + "shared/") || StartsWith(path, loginFolder + "shared/")) {
    folder = "shared";
    // 7 is the length of "shared/". "/version_4_0_win/shared/bridge.js" becomes "bridge.js", the
    // same file that the login folder's shared path reaches.
    relative = path.substr(path.find("shared/") + 7);
  } else if (StartsWith(path, base)) {
    folder = "launcher";
    relative = path.substr(base.size());
  } else if (StartsWith(path, loginFolder)) {
    folder = "account";
    relative = path.substr(loginFolder.size());
  } else {
    return std::nullopt;
  }
  if (request.method != "GET")
    return Plain(405, "Method Not Allowed");
  // Taken before the disk is consulted, so a file of that name in the shared folder is never sent.
  if (folder == "shared" && relative == "site-config.js")
    return SiteConfig(host);
  return ServeFile(folder, relative);
}

// The name comes from the request, so its type and form are tested before it is joined to a path.
// Each refusal is the same 404, which does not tell the client which test failed.
TestResponse PublisherSite::ServeFile(const std::string& folder,
                                      const std::string& relative) const {
  const char* type = ContentTypeOf(relative);
  if (type == nullptr || !IsServedName(relative))
    return Plain(404, "Not Found");
  const std::string file = folder + "/" + relative;
  // Opened just to learn whether it can be served; the response carries the root and the name, and
  // the body is read from those later.
  if (!OpenServedFile(m_options.folder, file))
    return Plain(404, "Not Found");
  TestResponse response;
  response.bodyRoot = m_options.folder;
  response.bodyFile = file;
  response.headers.emplace_back("Content-Type", type);
  AddCommonHeaders(response);
  if (StartsWith(type, "text/html")) {
    response.headers.emplace_back("Content-Security-Policy", kContentSecurityPolicy);
    response.headers.emplace_back("X-Frame-Options", "DENY");
  }
  return response;
}

// Builds a script that sets one global object for the pages. The links are made from the host of
// this request, so a page reached under an accepted host name keeps pointing there.
TestResponse PublisherSite::SiteConfig(const std::string& host) const {
  const auto addresses = suite::PublisherAddresses::FromText(host.c_str());
  std::string accounts;
  for (const auto& account : m_accounts.Accounts()) {
    // A comma goes before every entry but the first, so an empty account list still yields a valid
    // "[]".
    if (!accounts.empty())
      accounts += ",";
    accounts +=
        "{\"name\":" + JsonString(account.name) + ",\"kind\":" + JsonString(account.kind) + "}";
  }
  // Stays the bare word null without an automatic account, which the script reads as JavaScript's
  // null and not as a string.
  std::string automatic = "null";
  if (!m_options.autoAccount.empty()) {
    automatic = "{\"account\":" + JsonString(m_options.autoAccount) +
                ",\"password\":" + JsonString(DemoAccounts::DEMO_PASSWORD) +
                ",\"pauseMs\":" + std::to_string(m_options.autoPauseMs) + ",\"licence\":" +
                JsonString(m_options.autoDeclinesLicences ? "decline" : "accept") + "}";
  }
  TestResponse response;
  response.headers.emplace_back("Content-Type", "text/javascript; charset=utf-8");
  AddCommonHeaders(response);
  response.body = "window.HalcyonSite = {\"launcherPage\":" +
                  JsonString(addresses.LauncherPageBase() + "index.html") +
                  ",\"loginPage\":" + JsonString(addresses.LoginPage()) +
                  ",\"accountPage\":" + JsonString(addresses.AccountManagementPage()) +
                  ",\"accountShortLink\":" + JsonString(addresses.AccountShortLink()) +
                  ",\"demoPassword\":" + JsonString(DemoAccounts::DEMO_PASSWORD) +
                  ",\"demoAccounts\":[" + accounts + "],\"auto\":" + automatic + "};\n";
  return response;
}

// A malformed post gets 400 and wrong credentials get 401, with a reason word in the body to tell
// them apart.
TestResponse PublisherSite::SignIn(const RecordedRequest& request, const std::string& host) {
  if (!IsOwnFormPost(request, host))
    return Json(400, "Bad Request", "{\"ok\":false,\"reason\":\"request\"}");
  const auto fields = ParseFormFields(request.body);
  // Both fields must be known to exist here, because at() below throws for a missing key.
  if (!fields || !fields->count("user") || !fields->count("password"))
    return Json(400, "Bad Request", "{\"ok\":false,\"reason\":\"request\"}");
  const auto signedIn = m_accounts.SignIn(fields->at("user"), fields->at("password"));
  if (!signedIn)
    return Json(401, "Unauthorized", "{\"ok\":false,\"reason\":\"credentials\"}");
  const DemoAccount& account = signedIn->account;
  // The two flags are written as the numbers 1 and 0, not as true and false.
  return Json(200, "OK",
              "{\"ok\":true,\"sid\":" + JsonString(signedIn->sessionId) +
                  ",\"maxex\":" + std::to_string(account.maxExpansion) +
                  ",\"product\":" + std::to_string(account.product) +
                  ",\"region\":" + std::to_string(account.region) +
                  ",\"playable\":" + (account.playable ? "1" : "0") +
                  ",\"terms\":" + (account.termsAccepted ? "1" : "0") + "}");
}

TestResponse PublisherSite::AcceptTerms(const RecordedRequest& request, const std::string& host) {
  if (!IsOwnFormPost(request, host))
    return Json(400, "Bad Request", "{\"ok\":false}");
  const auto fields = ParseFormFields(request.body);
  // The tests short-circuit, so the store is asked only when a sid was sent. A missing sid and one
  // the store does not accept get the same 404.
  if (!fields || !fields->count("sid") || !m_accounts.AcceptTerms(fields->at("sid")))
    return Json(404, "Not Found", "{\"ok\":false}");
  return Json(200, "OK", "{\"ok\":true}");
}

}  // namespace orvyn::tools
