// Every row of every language's pages renders with a standard argument list.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sheets/library/sheet_set.h"
#include "sheets/messages/boot_messages.h"

namespace orvyn::sheets {
namespace {

using foundation::Utf8String;

// The ids from first to last, both included, and the number of rows really held among them. The
// two differ: the message sheet has 119 rows over 920 ids, the error sheet 55 over 111.
struct SheetRange {
  const char* name;
  int32_t first;
  int32_t last;
  uint32_t rows;
};
// The order matters: the render test treats index 0 as the message sheet and index 1 as the error
// sheet when it picks the getter.
constexpr SheetRange kSheets[] = {{BootMessages::MESSAGE_SHEET, 100, 1019, 119},
                                  {BootMessages::ERROR_SHEET, 11000, 11110, 55}};

// Asks for every id in the range and keeps those with a row, since ids have gaps. The result is
// ascending and free of duplicates, so two languages can be compared with a plain vector
// comparison.
std::vector<int32_t> HeldRowIds(Sheet& sheet, const SheetRange& range) {
  std::vector<int32_t> ids;
  for (int32_t id = range.first; id <= range.last; ++id) {
    if (sheet.GetRow(static_cast<uint32_t>(id)))
      ids.push_back(id);
  }
  return ids;
}

// One argument list serves all rows, with numbers first, second and fourth and a text third. The
// values matter little; the test asks that rendering leaves no macro behind, yields valid UTF-8
// and gives text exactly where the row has some. Each language opens its own SheetSet and creates
// the object anew.
TEST(EveryLanguage, EveryRowRendersAndTheLanguagesHoldTheSameRows) {
  MessageArgumentList arguments;
  arguments.AppendInt(3);
  arguments.AppendInt(2);
  arguments.AppendText(Utf8String("C:"));
  arguments.AppendInt(4);

  // One id list per sheet, taken from the first language in the loop. For that language the
  // comparison below is with itself; from the second on it proves that translations neither add
  // nor lose rows.
  std::vector<int32_t> referenceIds[2];
  for (int language = kSheetLanguageJapanese; language <= kSheetLanguageChineseSimplified;
       ++language) {
    SCOPED_TRACE("sheet language " + std::to_string(language));
    SheetSet sheets;
    ASSERT_TRUE(sheets.Open("root.exl", language));
    ASSERT_TRUE(BootMessages::Create(sheets.GetManager()));
    BootMessages& messages = *BootMessages::Get();
    for (size_t s = 0; s < 2; ++s) {
      const SheetRange& range = kSheets[s];
      Sheet* sheet = sheets.GetManager().GetSheet(range.name);
      ASSERT_NE(sheet, nullptr);
      EXPECT_EQ(sheet->GetRowCount(), range.rows);
      const std::vector<int32_t> ids = HeldRowIds(*sheet, range);
      EXPECT_EQ(ids.size(), range.rows);
      if (referenceIds[s].empty())
        referenceIds[s] = ids;
      EXPECT_EQ(ids, referenceIds[s]);
      for (int32_t id : ids) {
        SCOPED_TRACE(std::string(range.name) + " row " + std::to_string(id));
        const SheetRowHandlePtr row = sheet->GetRow(static_cast<uint32_t>(id));
        // Looks at the stored text before macros are evaluated. An empty stored text must render
        // empty, and a filled one must not vanish, even if it consists largely of macros.
        const bool hasText = row->GetRow()->GetText(0)[0] != '\0';
        const Utf8String text = s == 0 ? messages.GetMessageText(id, &arguments)
                                       : messages.GetErrorText(id, &arguments);
        EXPECT_EQ(text.IsEmpty(), !hasText);
        // Every macro was evaluated.
        EXPECT_EQ(std::string(text.CStr()).find('\x02'), std::string::npos);
        EXPECT_TRUE(text.IsValidUtf8());
      }
    }
    // Destroyed within the pass, while the sheets it reads from still exist and before the next
    // pass creates it again.
    BootMessages::Destroy();
  }
}

// Rows whose second column holds a cross; the language rows 1001-1006 aside, every other
// second column is empty.
bool HoldsCrossInSecondColumn(int32_t id) {
  // Both ends belong to a range. 321 stands alone, so 320, 322 and 323 count as rows with an empty
  // second column.
  const struct {
    int32_t first;
    int32_t last;
  } ranges[] = {{101, 132}, {301, 319}, {321, 321}, {324, 327}, {401, 414}, {501, 502}};
  for (const auto& range : ranges) {
    if (id >= range.first && id <= range.last)
      return true;
  }
  return false;
}

// Reads the raw columns straight from the sheet, without BootMessages. Outside rows 1001 to 1006
// the second column is the same in every language. Within them the first column is a cross and the
// second carries the language data, or a cross too where the page has none.
TEST(EveryLanguage, SecondColumnsHoldCrossesAndTheLanguageRows) {
  // Indexed by row id minus 1003: row 1003 holds the Japanese name and row 1006 the German one.
  // French stands before German here, unlike in the cases below.
  const char* const kNames[] = {"日本語", "English", "Français", "Deutsch"};
  const struct {
    int language;
    const char* code;  // row 1001; null: the page has no language rows
  } cases[] = {{kSheetLanguageJapanese, "jp"},
               {kSheetLanguageEnglish, "en"},
               {kSheetLanguageGerman, "de"},
               {kSheetLanguageFrench, "fr"},
               {kSheetLanguageChineseSimplified, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE("sheet language " + std::to_string(c.language));
    SheetSet sheets;
    ASSERT_TRUE(sheets.Open("root.exl", c.language));
    Sheet* sheet = sheets.GetManager().GetSheet(BootMessages::MESSAGE_SHEET);
    ASSERT_NE(sheet, nullptr);
    for (int32_t id = 100; id <= 1019; ++id) {
      const SheetRowHandlePtr row = sheet->GetRow(static_cast<uint32_t>(id));
      // Ids without a row are skipped; the render test is the one that counts rows.
      if (!row)
        continue;
      SCOPED_TRACE("row " + std::to_string(id));
      const std::string first = row->GetRow()->GetText(0);
      const std::string second = row->GetRow()->GetText(1);
      if (id < 1001 || id > 1006) {
        EXPECT_EQ(second, HoldsCrossInSecondColumn(id) ? "×" : "");
        continue;
      }
      EXPECT_EQ(first, "×");
      // The null code has to be handled first, because comparing a std::string with a null pointer
      // is undefined.
      if (c.code == nullptr) {
        EXPECT_EQ(second, "×");
      } else if (id == 1001) {
        EXPECT_EQ(second, c.code);
      } else if (id == 1002) {
        // The content of this row is not pinned down; it just has to be neither empty nor a cross.
        EXPECT_FALSE(second.empty() || second == "×");
      } else {
        EXPECT_EQ(second, kNames[id - 1003]);
      }
    }
  }
}

TEST(EveryLanguage, SpecialCharactersStandInEveryPage) {
  // The search runs on stored text, where macros are still byte sequences. In rendered text these
  // bytes would be gone.
  const std::string nbspMacro = "\x02\x1d\x01\x03";
  for (int language = kSheetLanguageJapanese; language <= kSheetLanguageChineseSimplified;
       ++language) {
    SCOPED_TRACE("sheet language " + std::to_string(language));
    SheetSet sheets;
    ASSERT_TRUE(sheets.Open("root.exl", language));
    // Returns the first column as stored. A missing row gives a marker text, so the checks fail
    // with a readable value and no null handle is dereferenced.
    const auto text = [&](const char* sheetName, uint32_t id) {
      const SheetRowHandlePtr row = sheets.GetManager().GetSheet(sheetName)->GetRow(id);
      return row ? std::string(row->GetRow()->GetText(0)) : std::string("<no row>");
    };
    // Row 126 separates its four figures with ideographic spaces.
    const std::string speeds = text(BootMessages::MESSAGE_SHEET, 126);
    size_t separators = 0;
    // Moving on by one byte is enough, although the space takes three bytes in UTF-8: its first
    // byte cannot occur inside a character, so none is counted twice. Four figures need three
    // separators.
    for (size_t at = speeds.find("\u3000"); at != std::string::npos;
         at = speeds.find("\u3000", at + 1)) {
      ++separators;
    }
    EXPECT_EQ(separators, 3u) << speeds;
    const std::string restricted = text(BootMessages::MESSAGE_SHEET, 325);
    // Here the no-break space is stored as a character, whereas the error rows checked next store
    // it as a macro.
    EXPECT_TRUE(restricted.ends_with("\u00a0")) << restricted;
    for (uint32_t id : {11041u, 11110u}) {
      EXPECT_NE(text(BootMessages::ERROR_SHEET, id).find(nbspMacro), std::string::npos) << id;
    }
    // Only the Japanese page shows a number on row 132.
    EXPECT_EQ(text(BootMessages::MESSAGE_SHEET, 132) == "×", language != kSheetLanguageJapanese);
  }
}

// Samples one or more rows per language to catch pages that were swapped. The message flag chooses
// between the two getters. The German row 123 also shows that number format belongs to the page:
// 12345 gives 123,45 MB with a comma and a space. The Chinese row 132 ignores the 42 that the
// Japanese one prints.
TEST(EveryLanguage, PagesSpeakTheirLanguage) {
  const struct {
    int language;
    int32_t row;
    bool message;
    std::vector<int> arguments;
    std::string expected;
  } cases[] = {
      {kSheetLanguageJapanese, 132, true, {42}, "ERROR:42"},
      {kSheetLanguageJapanese, 1001, true, {}, "×"},
      {kSheetLanguageGerman, 122, true, {1}, "Verbleibende Zeit: ca. 1 Minute"},
      {kSheetLanguageGerman, 123, true, {12345, 50000, 250}, "123,45 MB/500,00 MB (2,50 MB/s)"},
      {kSheetLanguageFrench, 122, true, {1}, "Temps restant : environ 1 minute"},
      {kSheetLanguageFrench, 122, true, {3}, "Temps restant : environ 3 minutes"},
      {kSheetLanguageFrench, 329, true, {2}, "Connexion au PlayStation™Network (tentative 2)."},
      {kSheetLanguageChineseSimplified, 124, true, {}, "取消"},
      {kSheetLanguageChineseSimplified, 132, true, {42}, "×"},
      {kSheetLanguageJapanese, 11039, false, {}, "バージョン確認に失敗しました。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    SheetSet sheets;
    ASSERT_TRUE(sheets.Open("root.exl", c.language));
    ASSERT_TRUE(BootMessages::Create(sheets.GetManager()));
    MessageArgumentList arguments;
    for (int value : c.arguments)
      arguments.AppendInt(value);
    const Utf8String text = c.message ? BootMessages::Get()->GetMessageText(c.row, &arguments)
                                      : BootMessages::Get()->GetErrorText(c.row, &arguments);
    EXPECT_EQ(std::string(text.CStr()), c.expected);
    BootMessages::Destroy();
  }
}

}  // namespace
}  // namespace orvyn::sheets
