/*
 * Compares the bytes of the page and list writers with literal expectations and checks that all
 * three writers refuse input that cannot make a sheet file.
 */
#include "tools/sheetc/sheet_file_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace orvyn::tools {
namespace {

// Reads hex bytes separated by white space, so a golden page can be laid out in rows.
std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  std::istringstream in(hex);
  std::string item;
  while (in >> item)
    bytes.push_back(static_cast<uint8_t>(std::stoul(item, nullptr, 16)));
  return bytes;
}

TEST(SheetFileWriter, PageRowsAreAlignedWithTheirTextsAfterTheFixedPart) {
  // Why row 7 is padded: its size and sub-row count take 6 bytes, the fixed part 8 and the texts
  // 4, together 18. Two zero bytes make it 20, so the next row starts on a 4-byte boundary.
  const std::vector<SheetPageRow> rows = {{7, {"ab", ""}}, {9, {"", "xyz"}}};
  const std::vector<uint8_t> page = WriteDataPage(rows, 2);
  const std::vector<uint8_t> golden = FromHex(
      "45 58 44 46 00 02 00 00 00 00 00 10 00 00 00 28 "
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
      "00 00 00 07 00 00 00 30 00 00 00 09 00 00 00 44 "
      // row 7: size 14 (8 fixed + "ab\0" + "\0" + 2 padding), one sub-row, texts at 0 and 3
      "00 00 00 0E 00 01 00 00 00 00 00 00 00 03 61 62 00 00 00 00 "
      // row 9: size 14, texts at 0 and 1
      "00 00 00 0E 00 01 00 00 00 00 00 00 00 01 00 78 79 7A 00 00");
  EXPECT_EQ(page, golden);
}

TEST(SheetFileWriter, ListLinesEndWithCarriageReturnAndLineFeed) {
  // B comes before A to show that entries keep the given order and are not sorted.
  const std::vector<uint8_t> list = WriteTextList({{"B", 1}, {"A", 0}});
  EXPECT_EQ(std::string(list.begin(), list.end()), "EXLT,2\r\nB,1\r\nA,0\r\n");
}

TEST(SheetFileWriter, RefusesRowsThatDoNotFitTheSheet) {
  // One cell for two columns, a NUL inside a text, and a header with no facts filled in. The
  // explicit length 3 is needed because the string would otherwise end at the NUL.
  EXPECT_THROW(WriteDataPage({{1, {"only one"}}}, 2), std::invalid_argument);
  EXPECT_THROW(WriteDataPage({{1, {std::string("a\0b", 3)}}}, 1), std::invalid_argument);
  EXPECT_THROW(WriteSheetHeader(SheetHeaderFacts{}), std::invalid_argument);
}

}  // namespace
}  // namespace orvyn::tools
