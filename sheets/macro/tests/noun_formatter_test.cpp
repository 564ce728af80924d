#include <gtest/gtest.h>

#include "sheets/macro/macro_sheet_cache.h"
#include "sheets/macro/noun_formatter.h"
#include "sheets/macro/sheet_text_formatter.h"
#include "sheets/macro/tests/compile_and_render.h"
#include "sheets/macro/tests/sheet_fixture.h"
#include "sheets/macro/tests/test_bytes.h"

namespace orvyn::sheets {
namespace {

using foundation::Utf8String;
using testing::Bytes;
using testing::CompileAndRender;
using testing::FixtureCell;
using testing::FixtureRow;
using testing::FixtureSheet;
using testing::FixtureSheets;
using testing::ToStd;

// Noun rows: 0 singular, 1 singular adjective row, 2 plural, 3 plural adjective row, 4-7 the
// grammar bytes.
FixtureSheet Nouns() {
  using testing::COLUMN_INT8;
  using testing::COLUMN_TEXT;
  auto row = [](uint32_t id, const char* singular, const char* plural, int64_t c1, int64_t c3,
                int64_t c4, int64_t c5, int64_t c6, int64_t c7) {
    return FixtureRow{id, {std::string(singular), c1, std::string(plural), c3, c4, c5, c6, c7}};
  };
  return {"Nouns",
          {COLUMN_TEXT, COLUMN_INT8, COLUMN_TEXT, COLUMN_INT8, COLUMN_INT8, COLUMN_INT8,
           COLUMN_INT8, COLUMN_INT8},
          {
              row(1, "sword", "swords", 0, 0, 1, 0, 0, 0),          // article group 1
              row(2, "Excalibur", "Excaliburs", 0, 0, 1, 0, 0, 1),  // bare noun
              row(3, "arme", "armes", 0, 0, 1, 1, 0, 0),            // g 1, e 1, v 0
              row(4, "Schwert", "Schwerter", 1, 2, 0, 0, 1, 0),     // adjective rows 1 / 2, g 1
              row(5, "\xE5\x89\x91", "", 0, 0, 0, 7, 0, 0),         // counter row 7
              row(6, "Messer", "Messer", 1, 2, 0, 0, 1, 1),         // German without article
          }};
}

// "Attributive": 41 text columns; the text of row r column k is "r<r>c<k>" unless set below.
FixtureSheet Attributive() {
  std::vector<uint16_t> columns(41, testing::COLUMN_TEXT);
  auto row = [](uint32_t id, std::map<int, std::string> overrides) {
    FixtureRow out{id, {}};
    for (int k = 0; k < 41; ++k) {
      const auto found = overrides.find(k);
      out.cells.push_back(found != overrides.end()
                              ? found->second
                              : "r" + std::to_string(id) + "c" + std::to_string(k) + " ");
    }
    return out;
  };
  return {ATTRIBUTIVE_SHEET_NAME,
          columns,
          {
              row(2, {{9, "[a]/"}}),
              row(5, {{1, "[n]x "}, {5, "a "}, {6, "[n] "}, {9, "[a] [pa][p] "}, {11, "die [n] "}}),
              row(7, {{40, "\xE4\xB8\xAA"}}),
              row(24, {{9, "PA"}, {11, "pa11"}}),
              row(25, {{9, "A25"}}),
              row(26, {{9, "A26"}, {11, "a11"}}),
              row(27, {{9, "gute"}}),
              row(28, {{11, "e"}}),
          }};
}

struct NounCase {
  int language;
  int32_t nounRow;
  int32_t count;
  int32_t attributiveRow;
  int32_t extra;
  bool result;
  const char* text;  // what out holds afterwards (it starts as "old")
};

TEST(NounFormatters, GrammarByLanguage) {
  const NounCase cases[] = {
      // Japanese: the counter text of column 1 for more than one, column 0 otherwise.
      {1, 1, 3, 5, 0, true, "3x sword"},
      {1, 1, 1, 5, 0, true, "r5c0 sword"},
      // English: article A[3t+2] + singular, A[3t+3] + plural, a bare noun alone.
      {2, 1, 1, 5, 0, true, "a sword"},
      {2, 1, 3, 5, 0, true, "3 swords"},
      {2, 2, 3, 5, 0, true, "Excalibur"},
      // French: base 4 * (g + 2v + 6) = 28.
      {4, 3, 1, 5, 0, true, "r5c29 arme"},
      {4, 3, 2, 5, 0, true, "r5c30 armes"},
      // German singular: columns 1 + 8, adjective row 1 + 26, endings from rows 24 and 26.
      {3, 4, 1, 5, 0, true, "A26 PAgute Schwert"},
      // ... with the request's Attributive row 2 the "[a]" ending comes from row 25.
      {3, 4, 1, 2, 0, true, "A25/Schwertgute"},
      // German plural: columns 3 + 8, adjective row 2 + 26, the ending appended.
      {3, 4, 2, 5, 0, true, "die 2 Schwertere"},
      // Another case: k = 4 * 1 + 8, columns 13 / 15.
      {3, 4, 2, 5, 1, true, "r5c15 Schwerterr28c15 "},
      // No article: the noun and its ending only.
      {3, 6, 1, 5, 0, true, "Messergute"},
      // Chinese: count, counter word of column 40, noun.
      {5, 5, 12, 0, 0, true, "12\xE4\xB8\xAA\xE5\x89\x91"},
      // Missing rows leave out alone.
      {2, 99, 1, 5, 0, false, "old"},
      {2, 1, 1, 99, 0, false, "old"},
      {5, 1, 1, 5, 0, false, "old"},  // counter row 0 does not exist
  };
  for (const NounCase& c : cases) {
    FixtureSheets sheets({Nouns(), Attributive()}, c.language);
    ASSERT_TRUE(sheets.opened);
    MacroSheetCache cache(*sheets.manager);
    NounRequest request;
    request.sheetName = Utf8String("Nouns");
    request.nounRow = c.nounRow;
    request.count = c.count;
    request.attributiveRow = c.attributiveRow;
    request.extra = c.extra;
    Utf8String out("old");
    EXPECT_EQ(cache.FormatNoun(request, out), c.result)
        << c.language << " row " << c.nounRow << " count " << c.count;
    EXPECT_EQ(ToStd(out), c.text) << c.language << " row " << c.nounRow << " count " << c.count;
  }
}

TEST(NounFormatters, MissingSheetsColumnsAndCases) {
  FixtureSheets sheets({Nouns(),
                        Attributive(),
                        {"BadNouns",
                         {testing::COLUMN_TEXT, testing::COLUMN_TEXT},
                         {{1, {std::string("x"), std::string("not a byte")}}}}},
                       kSheetLanguageEnglish);
  MacroSheetCache cache(*sheets.manager);
  NounRequest request;
  request.nounRow = 1;
  request.attributiveRow = 5;
  Utf8String out("old");
  request.sheetName = Utf8String("NoSuchSheet");
  EXPECT_FALSE(cache.FormatNoun(request, out));
  // Columns 4 and 7 are missing or hold text: no byte is read from them.
  request.sheetName = Utf8String("BadNouns");
  EXPECT_FALSE(cache.FormatNoun(request, out));
  request.sheetName = Utf8String("Nouns");
  request.caseIndex = 1;
  EXPECT_FALSE(cache.FormatNoun(request, out));
  EXPECT_EQ(ToStd(out), "old");
  EXPECT_TRUE(cache.OpenAttributive());
}

TEST(NounFormatters, NoAttributiveSheetMeansFailure) {
  FixtureSheets sheets({Nouns()}, kSheetLanguageEnglish);
  MacroSheetCache cache(*sheets.manager);
  NounRequest request;
  request.sheetName = Utf8String("Nouns");
  request.nounRow = 1;
  Utf8String out;
  EXPECT_FALSE(cache.OpenAttributive());
  EXPECT_FALSE(cache.FormatNoun(request, out));
  EXPECT_EQ(cache.CachedFormatterCount(), 0u);
}

// Reloads, language changes and unloaded sheets never leave the cache with stale sheets or rows.
TEST(MacroSheetCache, DropsFormattersOnReloadAndLanguageChange) {
  FixtureSheets sheets({Nouns(), Attributive()}, kSheetLanguageEnglish);
  MacroSheetCache cache(*sheets.manager);
  NounRequest request;
  request.sheetName = Utf8String("Nouns");
  request.nounRow = 1;
  request.count = 3;
  request.attributiveRow = 5;
  Utf8String out;
  ASSERT_TRUE(cache.FormatNoun(request, out));
  EXPECT_EQ(cache.CachedFormatterCount(), 1u);

  ASSERT_TRUE(sheets.manager->Reload(nullptr, false, false));
  EXPECT_EQ(cache.CachedFormatterCount(), 0u);
  ASSERT_TRUE(cache.FormatNoun(request, out));
  EXPECT_EQ(ToStd(out), "3 swords");

  // A single unloaded sheet is looked up again on the next call.
  ASSERT_TRUE(sheets.manager->UnloadSheet(ATTRIBUTIVE_SHEET_NAME));
  ASSERT_TRUE(cache.FormatNoun(request, out));
  EXPECT_EQ(ToStd(out), "3 swords");

  // A new language brings the formatter of that language.
  sheets.manager->SetLanguage(kSheetLanguageJapanese);
  EXPECT_EQ(cache.CachedFormatterCount(), 0u);
  ASSERT_TRUE(cache.FormatNoun(request, out));
  EXPECT_EQ(ToStd(out), "3x sword");

  cache.ClearCache();
  EXPECT_EQ(cache.CachedFormatterCount(), 0u);
}

TEST(NounMacros, SameLanguageUsesTheGrammarOtherLanguagesTheCell) {
  FixtureSheets sheets({Nouns(), Attributive()}, kSheetLanguageEnglish);
  SheetTextFormatter formatter(*sheets.manager);
  MessageArgumentList local;
  local.AppendInt(3);
  const struct {
    const char* source;
    int result;
    const char* rendered;
  } cases[] = {
      {"<ennoun(Nouns,5,1,lnum1,1)>", 1, "3 swords"},
      {"<ennoun(Nouns,5,1,1,1)>", 1, "a sword"},
      {"<ennoun(Nouns,5,1,1,2)>", 0, ""},   // case 2 has no table entry
      {"<ennoun(Nouns,5,77,1,1)>", 0, ""},  // no such noun
      {"<janoun(Nouns,5,1,lnum1,1)>", 1, "sword"},
      {"<denoun(Nouns,5,4,2,1,1)>", 1, "Schwert"},
      {"<chnoun(Nouns,0,5,12,1)>", 1, "\xE5\x89\x91"},
      {"<frnoun(Nouns,5,88,1,1)>", 0, ""},
  };
  for (const auto& c : cases) {
    const auto rendered = CompileAndRender(formatter, c.source, local);
    EXPECT_EQ(rendered.result, c.result) << c.source;
    EXPECT_EQ(rendered.text, c.rendered) << c.source;
  }
}

TEST(NounMacros, GermanFormatNounUsesTheGrammar) {
  FixtureSheets sheets({Nouns(), Attributive()}, kSheetLanguageGerman);
  SheetTextFormatter formatter(*sheets.manager);
  Utf8String out;
  EXPECT_TRUE(formatter.FormatNoun(Utf8String("Nouns"), 4, out));
  EXPECT_EQ(ToStd(out), "A26 PAgute Schwert");
  MessageArgumentList local;
  local.AppendInt(2);
  const auto rendered = CompileAndRender(formatter, "<denoun(Nouns,5,4,lnum1,1,1)>", local);
  EXPECT_EQ(rendered.result, 1);
  EXPECT_EQ(rendered.text, "die 2 Schwertere");
}

TEST(NounFormatters, ColumnByteReadsIntegerCellsOnly) {
  FixtureSheets sheets(
      {{"Bytes",
        {testing::COLUMN_INT8, testing::COLUMN_INT16, testing::COLUMN_INT32, testing::COLUMN_FLOAT,
         testing::COLUMN_TEXT},
        {{1, {int64_t{-3}, int64_t{300}, int64_t{-70000}, int64_t{0}, std::string("t")}}}}},
      kSheetLanguageEnglish);
  HeldRow row;
  Sheet* sheet = sheets.manager->GetSheet("Bytes");
  ASSERT_NE(sheet, nullptr);
  row.handle = sheet->GetRow(1);
  ASSERT_TRUE(row.handle);
  row.row = row.handle->GetRow();
  row.sheet = sheet;
  const struct {
    int column;
    std::optional<int32_t> value;
  } cases[] = {
      {0, -3},           {1, 44},  // the first byte of 300 (0x012C)
      {2, -112},                   // the first byte of -70000 (0xFFFEEE90)
      {3, std::nullopt}, {4, std::nullopt}, {5, std::nullopt}, {-5, 4},  // a literal
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColumnByte(row, c.column), c.value) << c.column;
  }
  EXPECT_EQ(ColumnByte(HeldRow(), 0), std::nullopt);
}

TEST(ParseNounToken, Fields) {
  const struct {
    const char* text;
    int result;
    int32_t number;
    int32_t count;
  } cases[] = {
      {"PLR;=4", 3, ~4, 0}, {"SET;12;3", 0, 12, 2}, {"DEF;1", 8, 1, 0},
      {"XYZ;1", -1, 1, 0},  {"SGL", -2, -7, -7},    {"SGL;1;2;3", -2, -7, -7},
  };
  for (const auto& c : cases) {
    int32_t number = -7;
    int32_t count = -7;
    EXPECT_EQ(ParseNounToken(Utf8String(c.text), number, count), c.result) << c.text;
    EXPECT_EQ(number, c.number) << c.text;
    EXPECT_EQ(count, c.count) << c.text;
  }
}

}  // namespace
}  // namespace orvyn::sheets
