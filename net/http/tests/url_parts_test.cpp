/*
 * Checks how HttpUrlParts splits a URL into scheme, host, port and path, including the parts that
 * remain filled after a failed split.
 */
#include <gtest/gtest.h>

#include "net/http/http_url_parts.h"

namespace orvyn::net {
namespace {

TEST(HttpUrlParts, SplitsTableOfUrls) {
  struct Case {
    const char* url;
    bool ok;
    const char* scheme;
    const char* host;
    const char* port;
    const char* path;
  };
  const Case cases[] = {
      {"http://example.com/a/b?x=1", true, "http", "example.com", "80", "/a/b?x=1"},
      {"https://example.com/", true, "https", "example.com", "443", "/"},
      {"https://example.com:8443/p", true, "https", "example.com", "8443", "/p"},
      {"ftp://example.com/p", true, "ftp", "example.com", "", "/p"},
      {"HTTP://example.com/p", true, "HTTP", "example.com", "", "/p"},  // exact scheme comparison
      {"http://example.com", false, "http", "", "", ""},
      {"http://example.com:80", false, "http", "example.com", "", ""},
      {"example.com/p", false, "", "", "", ""},
  };
  for (const auto& c : cases) {
    HttpUrlParts parts;
    EXPECT_EQ(parts.Split(c.url), c.ok) << c.url;
    EXPECT_EQ(parts.scheme, c.scheme) << c.url;
    EXPECT_EQ(parts.host, c.host) << c.url;
    EXPECT_EQ(parts.port, c.port) << c.url;
    EXPECT_EQ(parts.path, c.path) << c.url;
  }
  HttpUrlParts parts;
  EXPECT_FALSE(parts.Split(nullptr));
}

}  // namespace
}  // namespace orvyn::net
