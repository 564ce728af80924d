/*
 * Compares a whole generated script with its expected text, so header, order and escaping are all
 * fixed at once.
 */
#include "sysinfo/commons/string_table_script.h"

#include <gtest/gtest.h>

namespace orvyn::sysinfo {
namespace {

TEST(StringTableScript, EveryTextOnItsLineAsTheResourceCompilerReadsIt) {
  const std::vector<NumberedText> texts = {
      {104, u"システム情報"},
      {105, u"Click \"Backup\".\nDirectory: %s"},
      {106, u"C:\\tmp"},
      {107, u""},
  };
  // Quotes are doubled, a newline becomes \n, a backslash becomes two, and the Japanese text is
  // written as UTF-8 bytes. The empty text 107 gets no line.
  EXPECT_EQ(StringTableScript(texts),
            "#pragma code_page(65001)\n"
            "LANGUAGE 0, 0\n"
            "STRINGTABLE\n"
            "BEGIN\n"
            "  104, \"\xE3\x82\xB7\xE3\x82\xB9\xE3\x83\x86\xE3\x83\xA0\xE6\x83\x85\xE5\xA0\xB1\"\n"
            "  105, \"Click \"\"Backup\"\".\\nDirectory: %s\"\n"
            "  106, \"C:\\\\tmp\"\n"
            "END\n");
}

}  // namespace
}  // namespace orvyn::sysinfo
