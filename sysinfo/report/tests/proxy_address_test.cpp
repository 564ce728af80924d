#include "sysinfo/report/proxy_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvyn::sysinfo {
namespace {

TEST(ParseProxyAddress, SchemeHostAndPortWithoutTheUserInformation) {
  const struct {
    std::string address;
    std::string scheme, host, port;
  } cases[] = {
      {"proxy:8080", "", "proxy", "8080"},
      {"http://proxy.example", "http", "proxy.example", ""},
      {"socks5h://u:p@[::1]:1080", "socks5h", "[::1]", "1080"},
      {"u@v:w@x:y@host_1:3", "", "host_1", "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const auto parsed = ParseProxyAddress(c.address);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->scheme, c.scheme);
    EXPECT_EQ(parsed->host, c.host);
    EXPECT_EQ(parsed->port, c.port);
  }
  for (const char* unreadable : {"", "proxy:", "proxy:65536", "proxy:8a", "[::1", "[zz]:1",
                                 "pro xy:1", "http://", "proxy:80/path", "proxy\n:80"})
    EXPECT_FALSE(ParseProxyAddress(unreadable)) << unreadable;
}

// Settings as a registry value holds them: one address, or "scheme=address" entries.
TEST(StripProxyCredentials, EveryAddressWithoutItsSecretWhereverItsSeparatorsAre) {
  const struct {
    std::string setting;
    std::string shown;
    std::vector<std::string> secrets;
  } cases[] = {
      {"proxy:8080", "proxy:8080", {}},
      {"user:pw@proxy:8080", "proxy:8080", {"user", "pw"}},
      {"http=http://joe:pa;ss@host:3128;https=h2:2",
       "http=http://host:3128;https=h2:2",
       {"joe", "pa"}},
      {"joe:pa=ss@host:3128", "host:3128", {"joe", "pa"}},
      // A ';' followed by a scheme ends an entry, even inside what was meant as a password.
      {"HTTP=u:p;ftp=x@h:1;FTP=ftp://v:w@h3:21",
       "HTTP=SYSTEM_UNKNOWN;ftp=h:1;FTP=ftp://h3:21",
       {"u:", "x@", "v:", "w@"}},
      {"https=[fe80::1]:443;socks=s:e@c:1080", "https=[fe80::1]:443;socks=c:1080", {"s:e"}},
      {"user=joe@host:1", "host:1", {"joe", "user"}},
      {"http=joe:secret", "http=SYSTEM_UNKNOWN", {"joe", "secret"}},
      {"", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    const std::string shown = StripProxyCredentials(c.setting);
    EXPECT_EQ(shown, c.shown);
    for (const std::string& secret : c.secrets)
      EXPECT_EQ(shown.find(secret), std::string::npos) << secret;
  }
}

}  // namespace
}  // namespace orvyn::sysinfo
