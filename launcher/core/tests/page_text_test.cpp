/*
 * Checks the exact text built for page calls: escaping of single values, then whole objects put
 * together from fields and lists.
 */
#include <gtest/gtest.h>

#include "launcher/core/page_text.h"

namespace orvyn::launcher {
namespace {

// A complete surrogate pair passes unchanged, while a half without its partner is escaped.
TEST(PageText, ValuesNeverLeaveTheirStringLiteral) {
  struct Case {
    std::u16string value;
    std::u16string escaped;
  } cases[] = {
      {u"plain 1.0", u"plain 1.0"},
      {u"it's", u"it\\'s"},
      {u"say \"hi\"", u"say \\\"hi\\\""},
      {u"back\\slash", u"back\\\\slash"},
      {u"');alert(1);//", u"\\');alert(1);//"},
      {u"a\tb\x01", u"a\\u0009b\\u0001"},
      {u"line\u2028sep", u"line\\u2028sep"},
      {u"\U0001F600", u"\U0001F600"},
      {std::u16string(1, u'\xD800') + u"x", u"\\uD800x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScriptString(c.value), c.escaped);
}

TEST(PageText, FieldsTurnLineBreaksIntoBreakTags) {
  std::u16string object = u"{";
  // "\r\n" has to become one tag, not two, and a lone "\n" one as well.
  AppendPageField(object, u"version", u"a\r\nb\nc", true);
  AppendPageField(object, u"note", u"x'y", true);
  // The comma asked for after the last field is dropped here.
  ClosePageObject(object);
  EXPECT_EQ(object, u"{version:'a<br/>b<br/>c',note:'x\\'y'}");
}

TEST(PageText, ListsQuoteEachTextAndEmptyListsAreLeftOut) {
  const std::u16string texts[] = {u"Error 5\n", u"ex1/data.dat"};
  std::u16string object = u"{result:2,";
  AppendPageList(object, u"errlist", texts, 2, true);
  // An empty list adds not even its comma, so ID follows the comma of errlist directly.
  AppendPageList(object, u"none", texts, 0, true);
  object += u"ID:5";
  ClosePageObject(object);
  EXPECT_EQ(object, u"{result:2,errlist:['Error 5<br/>','ex1/data.dat'],ID:5}");
}

}  // namespace
}  // namespace orvyn::launcher
