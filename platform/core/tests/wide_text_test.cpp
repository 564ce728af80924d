#include "platform/core/wide_text.h"

#include <gtest/gtest.h>

namespace orvyn::platform {
namespace {

TEST(WideText, Utf8AndUtf16ConvertBothWaysAndWhatDoesNotDecodeBecomesAReplacement) {
  struct Case {
    std::string utf8;
    Utf16String utf16;
    std::string back;  // what the UTF-16 gives back
  };
  const Case cases[] = {
      {"", u"", ""},
      {"caf\xC3\xA9 \xE3\x82\xB3\xE3\x83\x94", u"caf\u00e9 \u30b3\u30d4",
       "caf\xC3\xA9 \xE3\x82\xB3\xE3\x83\x94"},
      {"\xF0\x9F\x98\x80", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::string("a\0b", 3), Utf16String(u"a\0b", 3), std::string("a\0b", 3)},
      {"a\xFF"
       "b",
       u"a\uFFFDb",
       "a\xEF\xBF\xBD"
       "b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.back) << c.utf8;
  }
  // A lone surrogate half is no character either.
  EXPECT_EQ(Utf16ToUtf8(Utf16View(u"x\xD800y")), "x\xEF\xBF\xBDy");
}

}  // namespace
}  // namespace orvyn::platform
