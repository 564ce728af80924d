#pragma once
// The publisher's web pages: the launcher's start page with its assets below the launcher-page
// base path, the login page with the sign-in service below the login page's folder, and the
// account page, all at the paths of the suite's publisher table. Only the https server serves them
// (a sign-in never travels in the clear). A script generated per request, shared/site-config.js,
// tells the pages where the login and account pages are, which demo accounts exist, and whether
// the pages act on their own.

#include <cstdint>
#include <optional>
#include <string>

#include "tools/publisher/demo_accounts.h"
#include "tools/testserver/test_server.h"

namespace orvyn::tools {

struct SiteOptions {
  // Holds launcher/ (index.html and its assets), account/ (orvynlogin.html, manage.html and their
  // assets) and shared/ (assets both pages use).
  std::string folder;
  // When set, the pages sign in with this demo account, accept the terms, start the character
  // creation once while a download runs (when offered) and press play by themselves, each after
  // autoPauseMs.
  std::string autoAccount;
  int autoPauseMs = 1000;
  // Acting on their own, the pages decline each expansion's licence instead of accepting it.
  bool autoDeclinesLicences = false;
};

class PublisherSite {
 public:
  PublisherSite(SiteOptions options, DemoAccounts& accounts);

  // False with a reason when the folder lacks a page or the auto account is unknown.
  bool Check(std::string& error) const;

  // The answer when the request is for the pages; none when it is not theirs. `port` is the https
  // server's own, used when the request names no usable Host.
  std::optional<TestResponse> Answer(const RecordedRequest& request, std::uint16_t port);

  // The paths of the publisher table (the same for every host).
  static std::string LauncherBasePath();  // "/version_4_0_win/"
  static std::string LoginPagePath();     // "/account/content/orvynlogin"
  static std::string LoginFolderPath();   // "/account/content/"
  static std::string AccountPagePath();   // "/account/manage"
  static std::string SignInPath();        // below the login folder: "api/signin"
  static std::string TermsPath();         // below the launcher base: "api/terms"

 private:
  TestResponse ServeFile(const std::string& folder, const std::string& relative) const;
  TestResponse SiteConfig(const std::string& host) const;
  TestResponse SignIn(const RecordedRequest& request, const std::string& host);
  TestResponse AcceptTerms(const RecordedRequest& request, const std::string& host);

  SiteOptions m_options;
  DemoAccounts& m_accounts;
};

}  // namespace orvyn::tools
