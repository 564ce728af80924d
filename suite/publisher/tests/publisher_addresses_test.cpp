/*
 * Tests the choice between the table and an override through FromText, so the results do not
 * depend on the environment of the machine that runs them.
 */
#include <gtest/gtest.h>

#include "suite/publisher/publisher_addresses.h"

namespace orvyn::suite {
namespace {

TEST(PublisherAddresses, TheTableHoldsPlaceholders) {
  const PublisherAddresses table = PublisherAddresses::FromText(nullptr);
  EXPECT_FALSE(table.IsOverridden());
  EXPECT_EQ(table.GameVersionCheck().port, 443);
  EXPECT_NE(table.GameVersionCheck().host.find(".invalid"), std::string::npos);
  // 0 tells the caller to keep the patch client's default port, so the table's 443 must not show
  // up here.
  EXPECT_EQ(table.TokenPortOverride(), 0);
  EXPECT_EQ(table.LauncherPageBase().rfind("https://", 0), 0u);
  EXPECT_NE(table.LauncherPageBase().find("/version_4_0_win/"), std::string::npos);
  EXPECT_NE(table.LoginPage().find("/account/content/orvynlogin"), std::string::npos);
}

// Two different services must give the same port, and the page addresses must carry host and port
// while keeping their own paths.
TEST(PublisherAddresses, OneLocalServerStandsInForEveryService) {
  const PublisherAddresses local = PublisherAddresses::FromText("127.0.0.1:8443");
  ASSERT_TRUE(local.IsOverridden());
  EXPECT_EQ(local.GameVersionCheck().host, "127.0.0.1");
  EXPECT_EQ(local.GameVersionCheck().port, 8443);
  EXPECT_EQ(local.BootVersionCheck().port, 8443);
  EXPECT_EQ(local.TokenPortOverride(), 8443);
  EXPECT_EQ(local.LauncherPageBase(), "https://127.0.0.1:8443/version_4_0_win/");
  EXPECT_EQ(local.LoginPage(), "https://127.0.0.1:8443/account/content/orvynlogin");
}

TEST(PublisherAddresses, UnusableValuesKeepTheTable) {
  // Each text breaks a rule of FromText. "host:70000" passes the length limit and fails on the
  // range, while "host:1234567" is stopped by its length before any digit is read.
  for (const char* text : {"", "host", ":443", "host:", "host:0", "host:70000", "host:44a",
                           "ho st:443", "a/b:443", "host:1234567"}) {
    EXPECT_FALSE(PublisherAddresses::FromText(text).IsOverridden()) << text;
  }
}

}  // namespace
}  // namespace orvyn::suite
