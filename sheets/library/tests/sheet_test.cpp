/*
 * Exercises sheets end to end: page file names, row keys, decoding of two row layouts, malformed
 * pages and on-demand loading. A fake provider holds fixture bytes under file names; a manager
 * opens a list from it and requests the header and pages of the listed sheets. After a synchronous
 * open the pages are loaded when Open returns; after an asynchronous one with a paging header, a
 * page is requested when a row is first asked for. The paging tests run under immediate and
 * deferred delivery, and the deferred case needs Deliver between a request and its result.
 */
#include "sheets/library/sheet.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sheets/library/big_endian.h"
#include "sheets/library/sheet_manager.h"
#include "sheets/library/tests/fake_sheet_provider.h"

namespace orvyn::sheets {
namespace {

using testing::FakeSheetProvider;
using testing::Fixture;
using Mode = FakeSheetProvider::Mode;

const std::string kSheetRoot = "root.exl";
const std::string kStatsList = "stats.exl";

// The Stats fixture sheet listed alone in "stats.exl", one u16 of its header changed first.
void AddStatsSheet(FakeSheetProvider& provider, size_t headerOffset, uint16_t headerValue) {
  std::vector<uint8_t> header = Fixture("TEST_STATS_EXH");
  testing::PutBe16(header, headerOffset, headerValue);
  provider.AddFile(kStatsList, testing::Bytes("EXLT,2\nStats,0\n"));
  provider.AddFile("Stats.exh", header);
  provider.AddFile("Stats_1_en.exd", Fixture("TEST_STATS_1_EXD"));
  provider.AddFile("Stats_20_en.exd", Fixture("TEST_STATS_20_EXD"));
}

// Reads the cell's bytes as T with no check against the column type, so T must match the stored
// width. The load is unaligned because rows are packed, such as the 15-byte rows of Items, and a
// cell's address need not suit T.
template <typename T>
T Cell(SheetRow* row, int column) {
  return LoadUnaligned<T>(row->CellPointer(column));
}

SheetRowKey Key(uint32_t id, std::vector<uint16_t> subKeys) {
  SheetRowKey key;
  key.Set(id, subKeys.data(), static_cast<int>(subKeys.size()));
  return key;
}

TEST(SheetPageNameTest, NamesByLanguage) {
  const char* expected[] = {"S_7.exd",     "S_7_ja.exd", "S_7_en.exd", "S_7_de.exd", "S_7_fr.exd",
                            "S_7_chs.exd", "S_7_.exd",   "S_7_ko.exd", "S_7_.exd"};
  // The array index is the language number: 0 has no language part at all, while 6 and 8 leave a
  // bare underscore before the extension.
  for (int language = 0; language <= 8; ++language) {
    EXPECT_EQ(MakeSheetPageFileName("S", 7, language), expected[language]) << language;
  }
  EXPECT_EQ(MakeSheetPageFileName("BootupMessage", 100, 2), "BootupMessage_100_en.exd");
  EXPECT_EQ(MakeSheetPageFileName("BootupError", 11000, 5), "BootupError_11000_chs.exd");
}

TEST(SheetRowKeyTest, HashAndEquality) {
  EXPECT_EQ(SheetRowKey(0x12345).GetHash(), 0x2345);
  const SheetRowKey a = Key(3, {7});
  EXPECT_EQ(a.GetHash(), (3 * 2) ^ 7);
  // Each sub-key doubles the hash and is then XORed in: 3 * 2 = 6, 6 ^ 1 = 7, 7 * 2 = 14, 14 ^ 2 =
  // 12.
  EXPECT_EQ(Key(3, {1, 2}).GetHash(), (((3 * 2) ^ 1) * 2) ^ 2);
  EXPECT_TRUE(a == Key(3, {7}));
  EXPECT_FALSE(a == Key(3, {8}));
  EXPECT_FALSE(a == SheetRowKey(3));
  SheetRowKey invalid;
  EXPECT_FALSE(invalid.IsValid());
  // An unset key equals nothing, not even itself, so two unset keys cannot match by accident.
  EXPECT_FALSE(invalid == invalid);
  SheetRowKey all;
  all.SetAllSubRows(0x10005);
  EXPECT_EQ(all.GetHash(), 5);
  EXPECT_EQ(all.GetSubKeyCount(), 0);
  // A key for all sub-rows compares equal to the plain key of the same id, so equality alone does
  // not tell the two apart.
  EXPECT_TRUE(all == SheetRowKey(0x10005));
  SheetRowKey tooMany;
  const uint16_t five[5] = {};
  tooMany.Set(1, five, 5);
  EXPECT_FALSE(tooMany.IsValid());
  EXPECT_EQ(std::hash<SheetRowKey>{}(a), a.GetHash());
}

// Opens the boot sheets, Items and Stats in English with immediate delivery and a synchronous
// Open, so each test starts with the rows loaded. A failed ASSERT in SetUp keeps the test body
// from running.
class SheetFixtureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    provider.AddBootFixtures();
    provider.AddFile("Items.exh", Fixture("TEST_ITEMS_EXH"));
    provider.AddFile("Items_10.exd", Fixture("TEST_ITEMS_EXD"));
    provider.AddFile("Stats.exh", Fixture("TEST_STATS_EXH"));
    provider.AddFile("Stats_1_en.exd", Fixture("TEST_STATS_1_EXD"));
    provider.AddFile("Stats_20_en.exd", Fixture("TEST_STATS_20_EXD"));
    ASSERT_TRUE(manager.Open(&provider, &kSheetRoot, true, kSheetLanguageEnglish, 0));
  }

  // The provider is declared ahead of the manager because members are destroyed in reverse order:
  // the manager, which was given a pointer to the provider, goes first.
  FakeSheetProvider provider{Mode::kImmediate};
  SheetManager manager;
};

TEST_F(SheetFixtureTest, MessageRowsAndStatuses) {
  Sheet* sheet = manager.GetSheet("BootupMessage");
  ASSERT_NE(sheet, nullptr);
  // The row count is 119 although the page holds three rows, as the capacity shows, so it must not
  // be used as a bound for positions.
  EXPECT_EQ(sheet->GetRowCount(), 119u);
  EXPECT_EQ(sheet->GetRowCapacity(), 3);
  EXPECT_EQ(sheet->GetColumnCount(), 2);
  EXPECT_EQ(sheet->GetColumnType(1), kColumnText);
  EXPECT_EQ(sheet->GetColumnType(2), kInvalidColumnType);
  EXPECT_FALSE(sheet->HasColumn(2));
  EXPECT_EQ(sheet->GetPage(0).GetFileName(), "BootupMessage_100_en.exd");
  struct Case {
    uint32_t id;
    int status;
    const char* column0;
    const char* column1;
  };
  const Case cases[] = {
      {101, kSheetRowFound, "Checking version", "Title"},
      {100, kSheetRowFound, "Start", ""},
      {1019, kSheetRowFound, "Last", "End"},
      {99, kSheetRowAbsent, nullptr, nullptr},
      {150, kSheetRowAbsent, nullptr, nullptr},
      {1020, kSheetRowAbsent, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    int status = -1;
    SheetRowHandlePtr row = sheet->GetRow(c.id, &status);
    EXPECT_EQ(status, c.status) << c.id;
    if (c.column0 == nullptr) {
      EXPECT_FALSE(row) << c.id;
      continue;
    }
    ASSERT_TRUE(row) << c.id;
    EXPECT_STREQ(row->GetRow()->GetText(0), c.column0);
    EXPECT_STREQ(row->GetRow()->GetText(1), c.column1);
    EXPECT_STREQ(row->GetRow()->GetText(5), "");
  }
}

TEST_F(SheetFixtureTest, Version3TextCellsHoldDistanceAndHashByte) {
  Sheet* sheet = manager.GetSheet("BootupMessage");
  SheetRowHandlePtr row = sheet->GetRow(101);
  ASSERT_TRUE(row);
  // A version 3 text cell packs two values: the low 24 bits are the distance from the cell to its
  // text, the top 8 the low byte of the text's hash.
  const uint32_t first = Cell<uint32_t>(row->GetRow(), 0);
  const uint32_t second = Cell<uint32_t>(row->GetRow(), 1);
  EXPECT_EQ(first & 0xFFFFFF, 8u);  // fixed row size - cell offset 0
  // The second cell is at offset 4, leaving 4 bytes to the end of the fixed part; its text follows
  // the 16 characters and terminator of the first, so the distance is 4 + 17 = 21.
  EXPECT_EQ(second & 0xFFFFFF, 8u - 4u + 17u);
  EXPECT_EQ(first >> 24, SheetNameHash("Checking version") & 0xFFu);
  EXPECT_EQ(second >> 24, SheetNameHash("Title") & 0xFFu);
}

TEST_F(SheetFixtureTest, FindByTextAndPosition) {
  Sheet* sheet = manager.GetSheet("BootupMessage");
  uint32_t id = 0;
  EXPECT_TRUE(sheet->FindRowIdByText(0, "Last", &id));
  EXPECT_EQ(id, 1019u);
  SheetRowKey key;
  EXPECT_TRUE(sheet->FindRowByText(1, "Title", &key));
  EXPECT_EQ(key.GetRowId(), 101u);
  EXPECT_FALSE(sheet->FindRowByText(0, "Titl", &key));
  EXPECT_FALSE(sheet->FindRowByText(0, "Title", &key));  // other column
  EXPECT_FALSE(sheet->FindRowByText(7, "Title", &key));

  int64_t rowId = 0;
  ASSERT_TRUE(sheet->GetRowByPosition(2, &rowId));
  EXPECT_EQ(rowId, 1019);
  EXPECT_FALSE(sheet->GetRowByPosition(3, &rowId));
  // A failed look-up overwrites the output with -1 instead of leaving the earlier 1019 there.
  EXPECT_EQ(rowId, -1);
  std::vector<uint32_t> visited;
  sheet->ForEachRow([&](const SheetRowKey& k, SheetRow&) {
    visited.push_back(k.GetRowId());
    // Returning false ends the walk: after 101 is pushed the size is 2, so row 1019 is not
    // visited.
    return visited.size() < 2;
  });
  EXPECT_EQ(visited, (std::vector<uint32_t>{100, 101}));
}

TEST_F(SheetFixtureTest, Version2RowsAreLaidOutByTypeClass) {
  Sheet* sheet = manager.GetSheet("Items");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->GetVersion(), 2);
  EXPECT_EQ(sheet->GetPage(0).GetFileName(), "Items_10.exd");
  // Columns u8, text, i16, half: text first, then half (widened), i16, u8.
  EXPECT_EQ(sheet->GetColumnOffset(1), 0);
  EXPECT_EQ(sheet->GetColumnOffset(3), 8);
  EXPECT_EQ(sheet->GetColumnOffset(2), 12);
  EXPECT_EQ(sheet->GetColumnOffset(0), 14);
  // The text cell takes 8 bytes, the widened half 4, the i16 2 and the u8 1: 8 + 4 + 2 + 1 = 15,
  // without padding at the end.
  EXPECT_EQ(sheet->GetRowSize(), 15u);
  SheetRowHandlePtr ten = sheet->GetRow(10);
  ASSERT_TRUE(ten);
  EXPECT_EQ(Cell<uint8_t>(ten->GetRow(), 0), 127);
  EXPECT_STREQ(ten->GetRow()->GetText(1), "one");
  EXPECT_EQ(Cell<int16_t>(ten->GetRow(), 2), -2);
  EXPECT_EQ(Cell<float>(ten->GetRow(), 3), 1.0f);
  SheetRowHandlePtr twelve = sheet->GetRow(12);
  ASSERT_TRUE(twelve);
  EXPECT_STREQ(twelve->GetRow()->GetText(1), "solo");
  EXPECT_EQ(Cell<int16_t>(twelve->GetRow(), 2), 256);
  EXPECT_EQ(Cell<float>(twelve->GetRow(), 3), -2.0f);
  EXPECT_FALSE(sheet->GetRow(11));
  uint32_t id = 0;
  EXPECT_TRUE(sheet->FindRowIdByText(1, "solo", &id));
  EXPECT_EQ(id, 12u);
}

TEST_F(SheetFixtureTest, Version3CellsAndSubRows) {
  Sheet* sheet = manager.GetSheet("Stats");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->GetSubKeyCount(), 1);
  EXPECT_EQ(sheet->GetPageCount(), 2u);
  EXPECT_EQ(sheet->GetPage(0).GetFirstRowId(), 20u);  // pages are kept in reverse order
  int status = -1;
  EXPECT_FALSE(sheet->GetRow(3, &status));  // its rows all carry a sub-key
  EXPECT_EQ(status, kSheetRowAbsent);
  SheetRowHandlePtr a = sheet->GetRowByKey(Key(3, {0}), &status);
  ASSERT_TRUE(a);
  EXPECT_EQ(status, kSheetRowFound);
  SheetRow* row = a->GetRow();
  EXPECT_STREQ(row->GetText(0), "a3");
  EXPECT_EQ(Cell<uint32_t>(row, 1), 0x01020304u);
  EXPECT_EQ(Cell<float>(row, 2), 1.0f);
  EXPECT_EQ(Cell<int16_t>(row, 3), -1);
  EXPECT_EQ(Cell<int8_t>(row, 4), -128);
  EXPECT_EQ(Cell<uint8_t>(row, 5), 0x55);
  SheetRowHandlePtr b = sheet->GetRowByKey(Key(3, {7}));
  ASSERT_TRUE(b);
  EXPECT_STREQ(b->GetRow()->GetText(0), "b3");
  EXPECT_EQ(Cell<uint32_t>(b->GetRow(), 1), 42u);
  EXPECT_EQ(Cell<float>(b->GetRow(), 2), -2.0f);
  EXPECT_EQ(Cell<int8_t>(b->GetRow(), 4), 127);
  SheetRowHandlePtr twenty = sheet->GetRowByKey(Key(20, {0}));
  ASSERT_TRUE(twenty);
  EXPECT_STREQ(twenty->GetRow()->GetText(0), "twenty");
  EXPECT_FALSE(sheet->GetRowByKey(Key(3, {1})));
  EXPECT_EQ(sheet->GetRowCapacity(), 4);
}

// A page with one bad field fails as a whole, while its sheet stays available and marked as
// failed, and unloading gives back the blocks taken from the provider.
TEST(SheetFailureTest, MalformedPagesFailWithoutHarm) {
  struct Case {
    const char* what;
    size_t offset;
    uint8_t value;
  };
  // Patches to the English error page (rows at 48 and 72, string areas at 58 and 82).
  const Case cases[] = {
      {"text offset past the end", 54 + 3, 0x40},
      {"row offset past the end", 32 + 8 + 5, 0x90},
      {"sub-row count too large", 52 + 1, 0x30},
      {"row outside the page's range", 32 + 2, 0x10},
  };
  for (const Case& c : cases) {
    FakeSheetProvider provider(Mode::kImmediate);
    provider.AddBootFixtures();
    std::vector<uint8_t> page = Fixture("EXD_EN_ERROR");
    // Fields are big-endian, so changing one byte is enough: byte 34 belongs to the first index
    // entry's row id, where 11000 (0x2AF8) would turn into 0x10F8, or 4344, below the page's first
    // id.
    page[c.offset] = c.value;
    provider.AddFile("BootupError_11000_en.exd", page);
    SheetManager manager;
    EXPECT_FALSE(manager.Open(&provider, &kSheetRoot, true, kSheetLanguageEnglish, 0)) << c.what;
    Sheet* sheet = manager.GetSheet("BootupError");
    ASSERT_NE(sheet, nullptr) << c.what;
    EXPECT_TRUE(sheet->HasFailedPage()) << c.what;
    EXPECT_TRUE(sheet->GetPage(0).IsFailed()) << c.what;
    manager.UnloadAll();
    EXPECT_EQ(provider.GetOutstandingBlocks(), 0) << c.what;
  }
}

TEST(SheetFailureTest, IndexEntriesSharingOneRowCannotMultiplyIt) {
  // Sixteen index entries name the same row of 65,535 sub-rows (256 KB of sub-rows): read
  // literally, the page would hold a million rows. Rows never share bytes in a page.
  constexpr uint32_t kEntries = 16;
  constexpr uint32_t kSubRows = 0xFFFF;
  const uint32_t rowAt = 32 + 8 * kEntries;
  // Header and index take 32 + 8 * 16 = 160 bytes, then come 6 bytes of row header, 262,140 bytes
  // of sub-rows and a 2-byte text, 262,308 in all.
  std::vector<uint8_t> page(rowAt + 6 + 4 * kSubRows + 2, 0);
  std::memcpy(page.data(), "EXDF", 4);
  const auto put32 = [&page](size_t at, uint32_t value) {
    testing::PutBe16(page, at, static_cast<uint16_t>(value >> 16));
    testing::PutBe16(page, at + 2, static_cast<uint16_t>(value));
  };
  put32(8, 8 * kEntries);
  put32(12, static_cast<uint32_t>(page.size()) - rowAt);
  for (uint32_t i = 0; i < kEntries; ++i) {
    put32(32 + 8 * i, 11000 + i);
    put32(32 + 8 * i + 4, rowAt);
  }
  testing::PutBe16(page, rowAt + 4, kSubRows);
  page[page.size() - 2] = 'x';

  FakeSheetProvider provider(Mode::kImmediate);
  provider.AddBootFixtures();
  provider.AddFile("BootupError_11000_en.exd", page);
  SheetManager manager;
  EXPECT_FALSE(manager.Open(&provider, &kSheetRoot, true, kSheetLanguageEnglish, 0));
  Sheet* sheet = manager.GetSheet("BootupError");
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->HasFailedPage());
  // Refusing the page must also keep the capacity within one row's 65,535 sub-rows, far from the
  // 16 * 65,535 = 1,048,560 that a literal reading gives.
  EXPECT_LE(sheet->GetRowCapacity(), static_cast<int>(kSubRows));
  manager.UnloadAll();
  EXPECT_EQ(provider.GetOutstandingBlocks(), 0);
}

TEST(SheetFailureTest, ANumberCellOverlappingATextCellDoesNotSpoilTheText) {
  FakeSheetProvider provider(Mode::kImmediate);
  AddStatsSheet(provider, 32 + 6, 0);  // the u32 column now sits on the text cell
  SheetManager manager;
  ASSERT_TRUE(manager.Open(&provider, &kStatsList, true, kSheetLanguageEnglish, 0));
  SheetRowHandlePtr row = manager.GetSheet("Stats")->GetRowByKey(Key(3, {7}));
  ASSERT_TRUE(row);
  // Column 0 still yields its text although the header now places column 1 on the same bytes.
  EXPECT_STREQ(row->GetRow()->GetText(0), "b3");
}

// Sheets with a page cache: rows load one at a time.
class SheetPageCacheTest : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    AddStatsSheet(provider, 14, 0x7FFF);  // mode 1, default count
    // The asynchronous open matters: with the same header and the same 32, a synchronous open
    // leaves the page cache off.
    manager.Open(&provider, &kStatsList, false, kSheetLanguageEnglish, 32);
    provider.DeliverAll();
    sheet = manager.GetSheet("Stats");
    ASSERT_NE(sheet, nullptr);
    // A sheet with a page cache asks for no page until a row is looked up.
    EXPECT_EQ(provider.CountRequests("Stats_1_en.exd"), 0);
    EXPECT_EQ(provider.CountRequests("Stats_20_en.exd"), 0);
    // Forgets the list and header requests so that the counts in the tests start from zero.
    provider.ClearRequested();
  }

  void Deliver() { provider.DeliverAll(); }

  FakeSheetProvider provider{GetParam()};
  SheetManager manager;
  Sheet* sheet = nullptr;
};

TEST_P(SheetPageCacheTest, LoadsRowsOnDemand) {
  EXPECT_EQ(sheet->GetPagingMode(), 1);
  EXPECT_EQ(sheet->GetCacheCount(), 10);
  EXPECT_EQ(sheet->GetRowCapacity(), 10);
  int status = -1;
  // Even with immediate delivery the look-up that triggers the load reports loading; the row is
  // found by the next call.
  EXPECT_FALSE(sheet->GetRowByKey(Key(5, {0}), &status));
  EXPECT_EQ(status, kSheetRowLoading);
  if (GetParam() == Mode::kDeferred) {
    // A second look-up before delivery asks for nothing more.
    EXPECT_FALSE(sheet->GetRowByKey(Key(5, {0}), &status));
    EXPECT_EQ(status, kSheetRowLoading);
    EXPECT_EQ(provider.CountRequests("Stats_1_en.exd"), 1);
    EXPECT_TRUE(sheet->IsLoading());
    Deliver();
  }
  SheetRowHandlePtr row = sheet->GetRowByKey(Key(5, {0}), &status);
  ASSERT_TRUE(row);
  EXPECT_EQ(status, kSheetRowFound);
  EXPECT_STREQ(row->GetRow()->GetText(0), "five");
  EXPECT_EQ(provider.CountRequests("Stats_1_en.exd"), 1);
  // No page covers id 50, so the answer is absent at once instead of loading.
  EXPECT_FALSE(sheet->GetRowByKey(Key(50, {0}), &status));
  EXPECT_EQ(status, kSheetRowAbsent);
  // With a page cache, searches by text and by position find nothing, even for a row that is held
  // right now.
  EXPECT_FALSE(sheet->FindRowByText(0, "five", nullptr));
  EXPECT_FALSE(sheet->GetRowByPosition(0, nullptr));
  // Drops the pin before the cache is cleared; the next look-up then has to load the row again.
  row.reset();
  sheet->ClearCache();
  EXPECT_FALSE(sheet->GetRowByKey(Key(5, {0}), &status));
  EXPECT_EQ(status, kSheetRowLoading);
}

TEST_P(SheetPageCacheTest, RowRequestCompletesWhenTheLoadingRowArrives) {
  // Make (5, 0) held first.
  sheet->GetRowByKey(Key(5, {0}));
  Deliver();
  ASSERT_TRUE(sheet->GetRowByKey(Key(5, {0})));
  struct Request : SheetRowRequest {
    using SheetRowRequest::SheetRowRequest;
    int calls = 0;
    std::vector<std::string> texts;
    void OnRowsReady(uint32_t count, SheetRow* const* results, uintptr_t) override {
      ++calls;
      for (uint32_t i = 0; i < count; ++i) {
        texts.push_back(results[i] ? results[i]->GetText(0) : "<none>");
      }
    }
  } request({Key(5, {0}), Key(20, {0})}, 9);
  // One row is already held and one must load; the callback waits until both are there and then
  // comes once, with results in the order of the keys.
  EXPECT_TRUE(sheet->AddRowRequest(request));
  if (GetParam() == Mode::kDeferred) {
    EXPECT_EQ(request.calls, 0);
    EXPECT_EQ(sheet->GetRowRequestCount(), 1);
    Deliver();
  }
  EXPECT_EQ(request.calls, 1);
  EXPECT_EQ(request.texts, (std::vector<std::string>{"five", "twenty"}));
  EXPECT_EQ(sheet->GetRowRequestCount(), 0);
  request.ReleaseRows();
}

TEST_P(SheetPageCacheTest, RowRequestsForAbsentOrMissingRows) {
  struct Request : SheetRowRequest {
    using SheetRowRequest::SheetRowRequest;
    int calls = 0;
    void OnRowsReady(uint32_t, SheetRow* const*, uintptr_t) override { ++calls; }
  };
  // An id outside the pages needs no load, so the callback runs inside AddRowRequest, and false
  // says that nothing is left to wait for.
  Request outside({Key(99, {0})});
  EXPECT_FALSE(sheet->AddRowRequest(outside));
  EXPECT_EQ(outside.calls, 1);
  EXPECT_EQ(outside.GetMissingCount(), 1u);

  Request empty(std::vector<SheetRowKey>{});
  EXPECT_FALSE(sheet->AddRowRequest(empty));
  EXPECT_EQ(empty.calls, 1);

  // Row 4 is inside a page but not in it: the request hears so once the page arrives.
  Request gap({Key(4, {0})});
  EXPECT_TRUE(sheet->AddRowRequest(gap));
  Deliver();
  EXPECT_EQ(gap.calls, 1);
  EXPECT_EQ(gap.GetMissingCount(), 1u);
  EXPECT_EQ(sheet->GetRowRequestCount(), 0);
}

TEST_P(SheetPageCacheTest, RowRequestByIdCollectsEverySubRow) {
  struct Request : SheetRowRequest {
    int calls = 0;
    std::vector<std::string> texts;
    void OnRowsReady(uint32_t count, SheetRow* const* results, uintptr_t) override {
      ++calls;
      for (uint32_t i = 0; i < count; ++i) {
        texts.push_back(results[i] ? results[i]->GetText(0) : "<none>");
      }
    }
  } request;
  // The request names no sub-keys, yet it receives both (3, 0) and (3, 7) in sub-key order, in a
  // single callback.
  EXPECT_TRUE(sheet->AddRowRequestById(request, 3));
  Deliver();
  EXPECT_EQ(request.calls, 1);
  EXPECT_EQ(request.texts, (std::vector<std::string>{"a3", "b3"}));
  EXPECT_EQ(sheet->GetRowRequestCount(), 0);
  ASSERT_TRUE(sheet->GetRowByKey(Key(3, {7})));

  struct Other : SheetRowRequest {
    int calls = 0;
    void OnRowsReady(uint32_t, SheetRow* const*, uintptr_t) override { ++calls; }
  } outside;
  EXPECT_FALSE(sheet->AddRowRequestById(outside, 99));
  EXPECT_EQ(outside.calls, 1);
  request.ReleaseRows();
}

TEST_P(SheetPageCacheTest, FailedPageTellsWaitingRequests) {
  // The header still lists this page, so the request is accepted; when the load fails it is called
  // once with a null row instead of being left waiting.
  provider.RemoveFile("Stats_20_en.exd");
  struct Request : SheetRowRequest {
    using SheetRowRequest::SheetRowRequest;
    int calls = 0;
    void OnRowsReady(uint32_t, SheetRow* const* results, uintptr_t) override {
      ++calls;
      EXPECT_EQ(results[0], nullptr);
    }
  } request({Key(20, {0})});
  EXPECT_TRUE(sheet->AddRowRequest(request));
  Deliver();
  EXPECT_EQ(request.calls, 1);
  EXPECT_TRUE(sheet->HasFailedPage());
  EXPECT_FALSE(manager.GetSuccess());
}

TEST_P(SheetPageCacheTest, RowsHeldByARequestAreLetGoWhenTheSheetGoes) {
  struct Request : SheetRowRequest {
    using SheetRowRequest::SheetRowRequest;
    void OnRowsReady(uint32_t, SheetRow* const*, uintptr_t) override {}
  };
  // Kept on the heap so that it can be destroyed while the sheet still lives, the opposite order
  // to `late`.
  auto early = std::make_unique<Request>(std::vector<SheetRowKey>{Key(5, {0})});
  Request late({Key(5, {0}), Key(3, {7})});
  sheet->AddRowRequest(*early);
  sheet->AddRowRequest(late);
  Deliver();
  ASSERT_NE(late.GetResult(0), nullptr);
  ASSERT_NE(late.GetResult(1), nullptr);
  early.reset();  // leaves the sheet's list of holders
  EXPECT_TRUE(manager.UnloadAll());
  // Unloading clears the results of a request that still holds rows, since the rows go away with
  // the sheet and the pointers would dangle.
  EXPECT_EQ(late.GetResult(0), nullptr);
  EXPECT_EQ(late.GetResult(1), nullptr);
  // `late` is destroyed after the sheet without touching the sheet's store.
}

INSTANTIATE_TEST_SUITE_P(Providers, SheetPageCacheTest,
                         ::testing::Values(Mode::kImmediate, Mode::kDeferred),
                         [](const auto& info) {
                           return info.param == Mode::kImmediate ? "Immediate" : "Deferred";
                         });

TEST(SheetPagingChoiceTest, SynchronousOpenLoadsEveryPage) {
  FakeSheetProvider provider(Mode::kImmediate);
  AddStatsSheet(provider, 14, 0x7FFF);  // mode 1, default count
  SheetManager manager;
  // Same header and same 32 as in SheetPageCacheTest, but the synchronous open chooses paging mode
  // 0: both pages load up front, and the capacity is the four rows they hold instead of ten cache
  // entries.
  ASSERT_TRUE(manager.Open(&provider, &kStatsList, true, kSheetLanguageEnglish, 32));
  Sheet* sheet = manager.GetSheet("Stats");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->GetPagingMode(), 0);
  EXPECT_EQ(sheet->GetCacheCount(), 0);
  EXPECT_EQ(sheet->GetRowCapacity(), 4);
  EXPECT_EQ(provider.CountRequests("Stats_20_en.exd"), 1);
}

}  // namespace
}  // namespace orvyn::sheets
