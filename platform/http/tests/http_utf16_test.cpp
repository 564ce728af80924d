#include "platform/http/http_utf16.h"

#include <gtest/gtest.h>

namespace orvyn::platform {
namespace {

// Hosts, paths and heads are UTF-8 in the suite whatever code page the system runs with.
TEST(HttpUtf16, TextsCrossTheSeamAsUtf8) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"/patch/2.0/index", u"/patch/2.0/index"},
      {"/caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC", u"/caf\u00e9/\u65e5\u672c"},
      {"X-Name: \xF0\x9F\x98\x80", u"X-Name: \U0001F600"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HttpUtf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(HttpUtf16ToUtf8(c.utf16), c.utf8) << c.utf8;
  }
  EXPECT_EQ(HttpUtf8ToUtf16("a\xFF"), u"a\uFFFD");
}

}  // namespace
}  // namespace orvyn::platform
