/*
 * Checks the conversion between file names and UTF-16. For well-formed Unicode it must agree with
 * the plain UTF-8 conversion in both directions; UTF-16 with an unpaired surrogate must give no
 * name at all.
 */
#include "platform/core/file_name_text.h"

#include <gtest/gtest.h>

#include "platform/core/wide_text.h"

namespace orvyn::platform {
namespace {

Utf16String Units(std::initializer_list<char16_t> units) {
  return Utf16String(units);
}

TEST(FileNameText, UnicodeNamesKeepTheirFormAndUnpairedSurrogatesNameNothing) {
  const std::string names[] = {
      "", "game", "caf\xC3\xA9", "\xE3\x82\xB3\xE3\x83\x94", "\xF0\x9F\x98\x80", "\xEF\xBF\xBD"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FileNameToUtf16(name), Utf8ToUtf16(name));
    EXPECT_EQ(FileNameFromUtf16(Utf8ToUtf16(name)), name);
  }
  // One bad unit refuses the whole text: in the last row D800 DC00 is a proper pair, but the D800
  // before it stands alone.
  const Utf16String unpaired[] = {
      Units({u'g', 0xD800}), Units({u'g', 0xDBFF, u'x'}), Units({0xDC00, u'g'}),
      Units({u'g', 0xDFFF}), Units({0xDC00, 0xD800}),     Units({0xD800, 0xD800, 0xDC00}),
  };
  for (const Utf16String& text : unpaired) {
    SCOPED_TRACE(Utf16ToUtf8(text));
    EXPECT_EQ(FileNameFromUtf16(text), std::nullopt);
    EXPECT_EQ(Utf16ToUtf8Exact(text), std::nullopt);
  }
  // A proper pair is accepted: D83D DE00 is U+1F600, four bytes in UTF-8.
  EXPECT_EQ(Utf16ToUtf8Exact(Units({u'a', 0xD83D, 0xDE00})), "a\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace orvyn::platform
