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

struct SheetRange {
  const char* name;
  int32_t first;
  int32_t last;
  uint32_t rows;
};
constexpr SheetRange kSheets[] = {{BootMessages::MESSAGE_SHEET, 100, 1019, 119},
                                  {BootMessages::ERROR_SHEET, 11000, 11110, 55}};

std::vector<int32_t> HeldRowIds(Sheet& sheet, const SheetRange& range) {
  std::vector<int32_t> ids;
  for (int32_t id = range.first; id <= range.last; ++id) {
    if (sheet.GetRow(static_cast<uint32_t>(id))) ids.push_back(id);
  }
  return ids;
}

TEST(EveryLanguage, EveryRowRendersAndTheLanguagesHoldTheSameRows) {
  MessageArgumentList arguments;
  arguments.AppendInt(3);
  arguments.AppendInt(2);
  arguments.AppendText(Utf8String("C:"));
  arguments.AppendInt(4);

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
      if (referenceIds[s].empty()) referenceIds[s] = ids;
      EXPECT_EQ(ids, referenceIds[s]);
      for (int32_t id : ids) {
        SCOPED_TRACE(std::string(range.name) + " row " + std::to_string(id));
        const SheetRowHandlePtr row = sheet->GetRow(static_cast<uint32_t>(id));
        const bool hasText = row->GetRow()->GetText(0)[0] != '\0';
        const Utf8String text = s == 0 ? messages.GetMessageText(id, &arguments)
                                       : messages.GetErrorText(id, &arguments);
        EXPECT_EQ(text.IsEmpty(), !hasText);
        // Every macro was evaluated.
        EXPECT_EQ(std::string(text.CStr()).find('\x02'), std::string::npos);
        EXPECT_TRUE(text.IsValidUtf8());
      }
    }
    BootMessages::Destroy();
  }
}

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
    for (int value : c.arguments) arguments.AppendInt(value);
    const Utf8String text = c.message ? BootMessages::Get()->GetMessageText(c.row, &arguments)
                                      : BootMessages::Get()->GetErrorText(c.row, &arguments);
    EXPECT_EQ(std::string(text.CStr()), c.expected);
    BootMessages::Destroy();
  }
}

}  // namespace
}  // namespace orvyn::sheets
