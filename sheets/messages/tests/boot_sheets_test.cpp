// The compiled list and headers, byte for byte, as the programs embed them.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/resources/embedded_resources.h"
#include "sheets/library/big_endian.h"
#include "sheets/library/resource_file_source.h"

namespace {

// Reads tokens separated by white space as base 16, so "0D 0A" gives 13 and 10 and the line breaks
// between literals do not matter as long as a space stands there. A token that does not start as a
// number makes std::stoul throw, and a value above FF would lose its upper bits in the cast.
std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  std::istringstream in(hex);
  std::string item;
  while (in >> item)
    bytes.push_back(static_cast<uint8_t>(std::stoul(item, nullptr, 16)));
  return bytes;
}

struct GoldenCase {
  const char* type;
  const char* hex;
};

const GoldenCase kGolden[] = {
    // "EXLT,2", "BootupError,1", "BootupMessage,0", each with CR LF
    {"EXL",
     "45 58 4C 54 2C 32 0D 0A "
     "42 6F 6F 74 75 70 45 72 72 6F 72 2C 31 0D 0A "
     "42 6F 6F 74 75 70 4D 65 73 73 61 67 65 2C 30 0D 0A"},
    // version 3, fixed row 8, 2 columns, 1 page, 6 languages, paging 0, key count 1, 119 rows;
    // text columns at 0 and 4; page 100 + 920; languages 1 2 3 4 5 7
    {"EXH",
     "45 58 48 46 00 03 00 08 00 02 00 01 00 06 00 00 "
     "00 01 00 00 00 00 00 77 00 00 00 00 00 00 00 00 "
     "00 00 00 00 00 00 00 04 "
     "00 00 00 64 00 00 03 98 "
     "01 00 02 00 03 00 04 00 05 00 07 00"},
    // fixed row 4, 1 column, 55 rows; text at 0; page 11000 + 111
    {"EXH_ERROR",
     "45 58 48 46 00 03 00 04 00 01 00 01 00 06 00 00 "
     "00 01 00 00 00 00 00 37 00 00 00 00 00 00 00 00 "
     "00 00 00 00 "
     "00 00 2A F8 00 00 00 6F "
     "01 00 02 00 03 00 04 00 05 00 07 00"},
};

// Compares whole vectors, so a missing or additional byte fails as well as a changed one. The
// presence check must be an ASSERT, because the next line dereferences the optional.
TEST(BootSheets, ListAndHeadersAreTheGoldenBytes) {
  for (const GoldenCase& golden : kGolden) {
    SCOPED_TRACE(golden.type);
    const auto resource = orvyn::platform::FindEmbeddedResource(golden.type, 1001);
    ASSERT_TRUE(resource.has_value());
    const std::vector<uint8_t> actual(resource->begin(), resource->end());
    EXPECT_EQ(actual, FromHex(golden.hex));
  }
}

TEST(BootSheets, EveryFileOfTheSourceTableIsEmbedded) {
  for (const auto& entry : orvyn::sheets::ResourceFileSource::GetFileTable()) {
    SCOPED_TRACE(entry.fileName);
    const auto resource = orvyn::platform::FindEmbeddedResource(
        entry.resourceType, orvyn::sheets::ResourceFileSource::kResourceId);
    ASSERT_TRUE(resource.has_value());
    // The bound is the length of the fixed header that pages and sheet headers begin with, so a
    // resource holding nothing beyond it fails. The list has no such header but is longer too: its
    // golden bytes number 40.
    EXPECT_GT(resource->size(), 32u);
  }
}

// A page is a 32-byte header, an index of 8-byte entries that begin with the row id, and then the
// row data. For the message sheet the index takes 119 * 8 = 952 bytes, so its first id is read at
// offset 32 and its last at 32 + 952 - 8 = 976. All numbers are big-endian.
TEST(BootSheets, PagesStartWithTheirFirstAndEndWithTheirLastRow) {
  struct PageCase {
    const char* typeSuffix;
    uint32_t rows;
    uint32_t first;
    uint32_t last;
  };
  // The ids agree with the page ranges in the golden headers: 100 + 920 - 1 = 1019 and 11000 + 111
  // - 1 = 11110. There are fewer rows than ids in both ranges, so the ids have gaps.
  const PageCase sheets[] = {{"", 119, 100, 1019}, {"_ERROR", 55, 11000, 11110}};
  for (const char* language : {"EXD_JA", "EXD_EN", "EXD_DE", "EXD_FR", "EXD_CHS"}) {
    for (const PageCase& page : sheets) {
      const std::string type = std::string(language) + page.typeSuffix;
      SCOPED_TRACE(type);
      const auto resource = orvyn::platform::FindEmbeddedResource(type, 1001);
      ASSERT_TRUE(resource.has_value());
      const uint8_t* b = resource->data();
      // The length is given because the four letters are not followed by a terminator. The test
      // stops here on a mismatch, before it trusts any offset read from the page.
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(b), 4), "EXDF");
      const uint32_t indexSize = orvyn::sheets::ReadBe32(b + 8);
      EXPECT_EQ(indexSize, page.rows * 8);
      // Header, index and data must fill the resource exactly, with no padding at the end.
      EXPECT_EQ(orvyn::sheets::ReadBe32(b + 12), resource->size() - 32 - indexSize);
      EXPECT_EQ(orvyn::sheets::ReadBe32(b + 32), page.first);
      EXPECT_EQ(orvyn::sheets::ReadBe32(b + 32 + indexSize - 8), page.last);
    }
  }
}

}  // namespace
