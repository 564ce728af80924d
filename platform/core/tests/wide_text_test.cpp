#include "platform/core/wide_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

// A command line is carried on whole: a lone surrogate half keeps its own bytes (those that would
// encode its value), which differ from every other text's and which no UTF-8 reader takes for text,
// where a replacement character would read as text naming something else.
TEST(WideText, TheLosslessFormKeepsEveryUnitAndUnpairedHalvesAreNoText) {
  struct Case {
    Utf16String utf16;
    std::string utf8;
    bool text;
  };
  const Case cases[] = {
      {u"caf\u00e9 \u30b3\u30d4", "caf\xC3\xA9 \xE3\x82\xB3\xE3\x83\x94", true},
      {u"\U0001F600", "\xF0\x9F\x98\x80", true},
      {Utf16String(u"a\0b", 3), std::string("a\0b", 3), true},
      {u"\uFFFD", "\xEF\xBF\xBD", true},
      {Utf16String{u'g', 0xD800}, "g\xED\xA0\x80", false},
      {Utf16String{u'g', 0xDBFF, u'x'}, "g\xED\xAF\xBFx", false},
      {Utf16String{0xDC00, u'g'}, "\xED\xB0\x80g", false},
      {Utf16String{0xDC00, 0xD800}, "\xED\xB0\x80\xED\xA0\x80", false},
      {Utf16String{0xD800, 0xD800, 0xDC00}, "\xED\xA0\x80\xF0\x90\x80\x80", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf16ToUtf8Lossless(c.utf16), c.utf8);
    const std::optional<Utf16String> read = Utf8ToUtf16Exact(c.utf8);
    if (c.text) {
      EXPECT_EQ(read, c.utf16);
    } else {
      EXPECT_EQ(read, std::nullopt);
    }
  }
}

}  // namespace
}  // namespace orvyn::platform
