/*
 * Tests the list, header and page readers directly on byte buffers, without a manager. Valid
 * fixtures are checked field by field, and damaged copies must be refused. The page reader depends
 * on a sub-key count and a fixed row size that a page does not carry, so the tests pass in what
 * the matching header would give. The byte offsets patched here also show how the big-endian files
 * are laid out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheets/library/sheet_header_reader.h"
#include "sheets/library/sheet_list_reader.h"
#include "sheets/library/sheet_page_reader.h"
#include "sheets/library/tests/fake_sheet_provider.h"

namespace orvyn::sheets {
namespace {

using testing::Bytes;
using testing::Fixture;

// Passes the string's own size, so texts with zero bytes inside arrive whole and the terminator is
// not part of the input.
bool ReadList(const std::string& text, SheetList& list) {
  return ReadSheetList(reinterpret_cast<const uint8_t*>(text.data()), text.size(), list);
}

// Entries keep the order of the file, and the header file is the name plus ".exh". The highest id
// is 1, so the id table has 2 slots.
TEST(SheetListReaderTest, ReadsTheRootList) {
  const std::vector<uint8_t> root = Fixture("EXL");
  ASSERT_EQ(root.size(), 40u);
  SheetList list;
  ASSERT_TRUE(ReadSheetList(root.data(), root.size(), list));
  EXPECT_FALSE(list.binary);
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_EQ(list.entries[0].name, "BootupError");
  EXPECT_EQ(list.entries[0].id, 1);
  EXPECT_EQ(list.entries[1].name, "BootupMessage");
  EXPECT_EQ(list.entries[1].headerFile, "BootupMessage.exh");
  EXPECT_EQ(list.entries[1].id, 0);
  EXPECT_EQ(list.idTableSize, 2u);
}

// The id is read loosely: digits are gathered, a minus sign anywhere negates, and other characters
// are skipped. So "1-" is -1, "1 2x" is 12 and nothing at all is 0. The lines are read strictly:
// an entry needs a name, a comma and a line end, and one bad line fails the whole list.
TEST(SheetListReaderTest, TextListLines) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<std::pair<std::string, int64_t>> entries;
    size_t idTableSize;
  };
  const Case cases[] = {
      {"EXLT,2\n# only a comment\n#another\r\n", true, {}, 1},
      {"EXLT,2\nX,-3\nY,4\n", true, {{"X", -3}, {"Y", 4}}, 5},
      {"EXLT,2\nX,1-\n", true, {{"X", -1}}, 1},
      {"EXLT,2\nA,1 2x\n", true, {{"A", 12}}, 13},
      {"EXLT,2\nA,\n", true, {{"A", 0}}, 1},
      {"EXLT,2\nA\r,1\r\n", true, {{"A\r", 1}}, 2},  // a lone CR belongs to the line
      {"EXLT,2\nA,1", false, {}, 0},                 // last line without a line end
      {"EXLT,2", false, {}, 0},
      {"EXLT,2\nNoComma\n", false, {}, 0},
      {"EXLT,2\n,5\n", false, {}, 0},
      {"EXLT,2\n\n", false, {}, 0},
      {"EXLT,2\nA,70000\n", false, {}, 0},
      {"EXLT,2\nA,99999999999999999999999\n", false, {}, 0},
  };
  for (const Case& c : cases) {
    SheetList list;
    ASSERT_EQ(ReadList(c.text, list), c.ok) << c.text;
    // What a refused list holds is not checked, so callers must not rely on it.
    if (!c.ok)
      continue;
    ASSERT_EQ(list.entries.size(), c.entries.size()) << c.text;
    for (size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(list.entries[i].name, c.entries[i].first) << c.text;
      EXPECT_EQ(list.entries[i].id, c.entries[i].second) << c.text;
    }
    EXPECT_EQ(list.idTableSize, c.idTableSize) << c.text;
  }
}

// With ".exh" added, 251 characters make 255 and still fit, while 252 make 256 and do not.
TEST(SheetListReaderTest, NameMustLeaveRoomForTheSuffix) {
  SheetList list;
  EXPECT_TRUE(ReadList("EXLT,2\n" + std::string(251, 'n') + ",1\n", list));
  EXPECT_FALSE(ReadList("EXLT,2\n" + std::string(252, 'n') + ",1\n", list));
}

// After the eight bytes of `head` come a four-byte count and four more bytes, then the records: a
// name and a header file, each ended by a zero byte, and a line end. Bytes between the second zero
// and the line end, such as "junk", are skipped. The count must be met by real records, so
// 0xFFFFFFFF with one record fails.
TEST(SheetListReaderTest, BinaryLists) {
  const std::string head("EXLF\0\0\0\0", 8);
  struct Case {
    std::string body;
    bool ok;
    size_t entries;
  };
  const Case cases[] = {
      {std::string("\0\0\0\0\0\0\0\0", 8), true, 0},
      {std::string("\0\0\0\2\0\0\0\0A\0A.exh\0junk\nB\0dir/B.exh\0\n", 34), true, 2},
      {std::string("\0\0\0\1\0\0\0\0A\0A.exh\0", 16), false, 0},  // no line end
      {std::string("\0\0\0\1\0\0\0\0A\0A.exh", 15), false, 0},    // no terminator
      {std::string("\xFF\xFF\xFF\xFF\0\0\0\0A\0A.exh\0\n", 17), false, 0},
      {std::string("\0\0\0\1", 4), false, 0},  // short head
  };
  for (const Case& c : cases) {
    const std::string text = head + c.body;
    SheetList list;
    ASSERT_EQ(ReadList(text, list), c.ok) << c.body.size();
    if (!c.ok)
      continue;
    EXPECT_TRUE(list.binary);
    EXPECT_EQ(list.idTableSize, 0u);
    ASSERT_EQ(list.entries.size(), c.entries);
  }
  SheetList list;
  ASSERT_TRUE(ReadList(head + cases[1].body, list));
  EXPECT_EQ(list.entries[1].name, "B");
  EXPECT_EQ(list.entries[1].headerFile, "dir/B.exh");
  // Binary entries have no id, which is shown as -1; this is also why the id table above stays
  // empty.
  EXPECT_EQ(list.entries[1].id, -1);
}

TEST(SheetHeaderReaderTest, ReadsTheMessageHeaders) {
  const std::vector<uint8_t> message = Fixture("EXH");
  // 32 bytes of head, two columns of 4, one page of 8 and six languages of 2 make 60. The error
  // header below has one column less, hence 56.
  ASSERT_EQ(message.size(), 60u);
  SheetHeader header;
  ASSERT_TRUE(ReadSheetHeader(message.data(), message.size(), header));
  EXPECT_EQ(header.version, 3);
  EXPECT_EQ(header.fixedRowSize, 8);
  EXPECT_EQ(header.rowCount, 119u);
  EXPECT_EQ(header.keyCount, 1);
  EXPECT_EQ(header.GetPagingMode(), 0);
  ASSERT_EQ(header.columns.size(), 2u);
  EXPECT_EQ(header.columns[1].type, kColumnText);
  EXPECT_EQ(header.columns[1].offset, 4);
  ASSERT_EQ(header.pages.size(), 1u);
  EXPECT_EQ(header.pages[0].firstRowId, 100u);
  EXPECT_EQ(header.pages[0].span, 920u);
  std::vector<int> languages;
  for (const auto& l : header.languages)
    languages.push_back(l.language);
  EXPECT_EQ(languages, (std::vector<int>{1, 2, 3, 4, 5, 7}));

  const std::vector<uint8_t> error = Fixture("EXH_ERROR");
  ASSERT_EQ(error.size(), 56u);
  // The same header object is used again, so the reader must replace the earlier contents:
  // pages[0] has to be the new page, not the one from the message header.
  ASSERT_TRUE(ReadSheetHeader(error.data(), error.size(), header));
  EXPECT_EQ(header.fixedRowSize, 4);
  EXPECT_EQ(header.rowCount, 55u);
  EXPECT_EQ(header.pages[0].firstRowId, 11000u);
  // The last row id covered is 11000 + 111 - 1 = 11110.
  EXPECT_EQ(header.pages[0].span, 111u);
}

// The top two bits are the mode, with 3 read as 2, and the lower 14 bits are the count, capped at
// 10. 0xC003 has mode bits 3 and count 3, giving 2 and 3; 0x7FFF has mode 1 and a count far above
// the cap, giving 1 and 10.
TEST(SheetHeaderReaderTest, PagingWord) {
  struct Case {
    uint16_t word;
    uint8_t mode;
    uint16_t count;
  };
  const Case cases[] = {{0x3FFF, 0, 10}, {0x4005, 1, 5},  {0x8000, 2, 0},
                        {0xC003, 2, 3},  {0x7FFF, 1, 10}, {0x0000, 0, 0}};
  for (const Case& c : cases) {
    SheetHeader header;
    header.pagingWord = c.word;
    EXPECT_EQ(header.GetPagingMode(), c.mode) << std::hex << c.word;
    EXPECT_EQ(header.GetPageCacheCount(), c.count) << std::hex << c.word;
  }
}

// The fixtures have no spare bytes at the end, so even a header that is one byte short must fail.
TEST(SheetHeaderReaderTest, EveryTruncationFails) {
  for (const char* type : {"EXH", "EXH_ERROR", "TEST_ITEMS_EXH", "TEST_STATS_EXH"}) {
    const std::vector<uint8_t> bytes = Fixture(type);
    SheetHeader header;
    ASSERT_TRUE(ReadSheetHeader(bytes.data(), bytes.size(), header)) << type;
    for (size_t size = 0; size < bytes.size(); ++size) {
      // Exact-size copies, so the sanitizer sees any read past the end.
      std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + size);
      EXPECT_FALSE(ReadSheetHeader(prefix.data(), prefix.size(), header)) << type << " " << size;
    }
  }
}

// Column entries start at 32 and take 4 bytes, the type first and then the offset, so 32 + 4 + 2
// is the offset of the second column. A four-byte cell at 13 would end at 17, and one at 14 at 18,
// both past the fixed row of 16.
TEST(SheetHeaderReaderTest, RefusesHeadersOutsideTheFormat) {
  struct Case {
    const char* what;
    size_t offset;
    uint16_t value;
  };
  // Patches applied to the Stats header (version 3, fixed row 16, six columns).
  const Case cases[] = {
      {"key count 0", 16, 0},
      {"key count 6", 16, 6},
      {"u32 cell past the fixed row", 32 + 4 + 2, 13},
      {"text cell past the fixed row", 32 + 2, 14},
      {"fixed row too small", 6, 15},
      {"column count beyond the data", 8, 30},
      {"page count beyond the data", 10, 9},
      {"language count beyond the data", 12, 2},
  };
  const std::vector<uint8_t> stats = Fixture("TEST_STATS_EXH");
  for (const Case& c : cases) {
    // A fresh copy for each case, so that just one field is wrong at a time.
    std::vector<uint8_t> bytes = stats;
    testing::PutBe16(bytes, c.offset, c.value);
    SheetHeader header;
    EXPECT_FALSE(ReadSheetHeader(bytes.data(), bytes.size(), header)) << c.what;
  }
  // Two text cells that partly overlap (the u32 column made a text at offset 2).
  std::vector<uint8_t> overlap = stats;
  testing::PutBe16(overlap, 32 + 4, kColumnText);
  testing::PutBe16(overlap, 32 + 6, 2);
  SheetHeader overlapping;
  EXPECT_FALSE(ReadSheetHeader(overlap.data(), overlap.size(), overlapping));
  // Version 2 knows types 0-9 only.
  std::vector<uint8_t> items = Fixture("TEST_ITEMS_EXH");
  testing::PutBe16(items, 32, kColumnInt64);
  SheetHeader header;
  EXPECT_FALSE(ReadSheetHeader(items.data(), items.size(), header));
}

// Version 2 packs cells without padding, so the i16 starts at the odd offset 1 + 2 = 3, and the
// row takes 1 + 2 + 2 + 2 = 7 bytes.
TEST(SheetHeaderReaderTest, Version2ComputesThePackedFixedRow) {
  const std::vector<uint8_t> items = Fixture("TEST_ITEMS_EXH");
  SheetHeader header;
  ASSERT_TRUE(ReadSheetHeader(items.data(), items.size(), header));
  EXPECT_TRUE(header.UsesVersion2Layout());
  EXPECT_EQ(header.fixedRowSize, 7);  // u8 + text ordinal + i16 + half
  EXPECT_EQ(header.columns[2].offset, 3);
}

TEST(SheetPageReaderTest, ReadsIndexRowsAndTexts) {
  const std::vector<uint8_t> page = Fixture("EXD_EN_ERROR");
  SheetPageFile file;
  ASSERT_TRUE(file.Open(page.data(), page.size(), 0, 4));
  ASSERT_EQ(file.GetRowCount(), 2u);
  EXPECT_EQ(file.GetIndexEntry(0).rowId, 11000u);
  EXPECT_EQ(file.GetIndexEntry(1).rowId, 11110u);
  // FindRow gives the position in the index, not the row id, and -1 when the id is absent. GetRow
  // takes that position.
  EXPECT_EQ(file.FindRow(11110), 1);
  EXPECT_EQ(file.FindRow(11001), -1);
  SheetPageRowView row;
  ASSERT_TRUE(file.GetRow(1, row));
  EXPECT_EQ(row.GetSubRowCount(), 1);
  std::string_view text;
  ASSERT_TRUE(row.GetTextAt(0, text));
  EXPECT_EQ(text, "Final error");
  EXPECT_FALSE(row.GetTextAt(14, text));  // just past the end of the data
  // GetTextAt takes a byte offset into the row's texts, while this call counts texts. For the
  // first text both are 0.
  ASSERT_TRUE(row.GetTextByOrdinal(0, text));
  EXPECT_EQ(text, "Final error");
}

TEST(SheetPageReaderTest, RefusesWhatLiesPastTheEnd) {
  std::vector<uint8_t> page = Fixture("EXD_EN_ERROR");
  SheetPageFile file;
  // Index larger than the file.
  std::vector<uint8_t> bigIndex = page;
  bigIndex[11] = 0xF0;
  EXPECT_FALSE(file.Open(bigIndex.data(), bigIndex.size(), 0, 4));
  // One byte short of the 32-byte head.
  EXPECT_FALSE(file.Open(page.data(), 31, 0, 4));
  // Row offset past the end, and sub-rows that do not fit.
  std::vector<uint8_t> badOffset = page;
  badOffset[32 + 8 + 6] = 0x01;  // second row at 0x148
  // Open still succeeds, because a row's offset is checked when the row is fetched. The result of
  // GetRow therefore has to be checked for each row.
  ASSERT_TRUE(file.Open(badOffset.data(), badOffset.size(), 0, 4));
  SheetPageRowView row;
  EXPECT_FALSE(file.GetRow(1, row));
  ASSERT_TRUE(file.Open(page.data(), page.size(), 0, 4));
  EXPECT_FALSE(file.GetRow(2, row));
  ASSERT_TRUE(file.Open(page.data(), page.size(), 3, 200));
  EXPECT_FALSE(file.GetRow(0, row));
  // Empty sub-rows: one is harmless, many are refused.
  ASSERT_TRUE(file.Open(page.data(), page.size(), 0, 0));
  EXPECT_TRUE(file.GetRow(0, row));
  std::vector<uint8_t> manyEmpty = page;
  // This is the low byte of the first row's sub-row count, which becomes 255. Sub-rows of size
  // zero take no space, so the size of the data cannot limit their number and it needs a limit of
  // its own.
  manyEmpty[48 + 5] = 0xFF;
  ASSERT_TRUE(file.Open(manyEmpty.data(), manyEmpty.size(), 0, 0));
  EXPECT_FALSE(file.GetRow(0, row));
  // A text that runs to the end of the data without a terminator.
  std::vector<uint8_t> cut(page.begin(), page.begin() + 72 + 6 + 4 + 5);
  ASSERT_TRUE(file.Open(cut.data(), cut.size(), 0, 4));
  ASSERT_TRUE(file.GetRow(1, row));
  std::string_view text;
  EXPECT_FALSE(row.GetTextAt(0, text));
  EXPECT_FALSE(row.GetTextByOrdinal(0, text));
}

}  // namespace
}  // namespace orvyn::sheets
