/*
 * Checks the tool's string table from outside, by loading texts through the same calls the tool
 * uses. One test walks the base numbers for gaps and for the %s placeholder, one pins exact
 * wordings, and one follows a text through the current UI language. That language belongs to the
 * whole process, so the fixture puts it back after each test.
 */
#include "configbackup/tool/tool_strings.h"

#include <gtest/gtest.h>

namespace orvyn::configbackup {
namespace {

using sysinfo::UiLanguage;

class ToolStringsTest : public ::testing::Test {
 protected:
  // Without this, the last language set by the Chinese test would carry over into whatever test
  // runs next in the process.
  void TearDown() override { sysinfo::SetUiLanguage(sysinfo::UI_LANG_ENGLISH); }
};

// A text gets the checks of the loop below only when its base number stands in this list.
constexpr uint32_t kBaseIds[] = {
    IDS_INFO_BACKUP,
    IDS_INFO_RESTORE,
    IDS_TOOL_TITLE,
    IDS_BACKUP_BUTTON,
    IDS_RESTORE_BUTTON,
    IDS_CLOSE_BUTTON,
    IDS_INFO_TOP,
    IDS_SAVE_PICKER_TITLE,
    IDS_BACKUP_CONFIRM,
    IDS_BACKUP_CONFIRM_CAPTION,
    IDS_BACKUP_DONE,
    IDS_BACKUP_DONE_CAPTION,
    IDS_OPEN_PICKER_TITLE,
    IDS_RESTORE_CONFIRM,
    IDS_RESTORE_CONFIRM_CAPTION,
    IDS_RESTORE_DONE,
    IDS_RESTORE_DONE_CAPTION,
    IDS_NO_OVERWRITE_OLDER,
    IDS_ERROR_CAPTION,
    IDS_ERROR_NO_USER_FOLDER,
    IDS_ERROR_CREATE_ARCHIVE,
    IDS_ERROR_OPEN_ARCHIVE,
    IDS_ERROR_NO_CHARACTER,
    IDS_ERROR_CORRUPT_ARCHIVE,
};

TEST_F(ToolStringsTest, EveryTextHasFourLanguagesAndTheFormattedOnesTakeThePath) {
  for (uint32_t base : kBaseIds) {
    for (uint32_t language = 0; language < 4; ++language)
      EXPECT_FALSE(LoadConfigToolString(base + language).empty()) << base + language;
    // A row ends after four texts. For base 550 the numbers 550 to 553 hold texts and 554 must be
    // empty, so no other row may begin there.
    EXPECT_TRUE(LoadConfigToolString(base + 4).empty()) << base + 4;
    const bool formatted = base == IDS_BACKUP_CONFIRM || base == IDS_BACKUP_DONE ||
                           base == IDS_RESTORE_CONFIRM || base == IDS_RESTORE_DONE;
    for (uint32_t language = 0; language < 4; ++language) {
      const std::u16string text = LoadConfigToolString(base + language);
      EXPECT_EQ(text.find(u"%s") != std::u16string::npos, formatted) << base + language;
      // Allows no second percent sign. Where "%s" is missing, find gives npos and npos + 1 wraps
      // to 0, so the search covers the whole text and a lone "%" fails too.
      EXPECT_EQ(text.find(u"%", text.find(u"%s") + 1), std::u16string::npos) << base + language;
    }
  }
}

// The numbers are written out instead of using the constants, so a shifted base number fails here:
// 172 is the restore button, 170, plus 2 for German.
TEST_F(ToolStringsTest, TheEnglishAndTheGivenGermanAndFrenchTexts) {
  struct Case {
    uint32_t id;
    std::u16string text;
  } cases[] = {
      {151, u"HALCYON UI Backup Tool"},
      {161, u"Backup"},
      {171, u"Restore"},
      {181, u"Close"},
      {105,
       u"To back up your settings, click \"Backup\" and select a folder to store your "
       u"backup file."},
      {311, u"Restore settings?\nDirectory: %s"},
      {351, u"Do not overwrite older data."},
      {501, u"Error"},
      {551, u"Backup file corrupted."},
      {172, u"Import"},
      {173, u"Importer"},
      {352, u"Nicht überschreiben, wenn die Backup-Daten älter als die im Spiel aktiven sind."},
      {512, u"Zielordner für STARVALE-Charakterdaten wurde nicht gefunden."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LoadConfigToolString(c.id), c.text) << c.id;
  // The bare base number is the Japanese text, since Japanese has offset 0.
  EXPECT_NE(LoadConfigToolString(IDS_TOOL_TITLE).find(u"ハルシオン"), std::u16string::npos);
}

TEST_F(ToolStringsTest, ChineseReadsTheEnglishTexts) {
  struct Case {
    UiLanguage language;
    uint32_t expectedId;
  } cases[] = {
      {sysinfo::UI_LANG_JAPANESE, 550}, {sysinfo::UI_LANG_ENGLISH, 551},
      {sysinfo::UI_LANG_GERMAN, 552},   {sysinfo::UI_LANG_FRENCH, 553},
      {sysinfo::UI_LANG_CHINESE, 551},
  };
  for (const Case& c : cases) {
    sysinfo::SetUiLanguage(c.language);
    EXPECT_EQ(LocalizedStringId(IDS_ERROR_CORRUPT_ARCHIVE), c.expectedId);
    EXPECT_EQ(LoadLocalizedString(IDS_ERROR_CORRUPT_ARCHIVE), LoadConfigToolString(c.expectedId));
  }
}

}  // namespace
}  // namespace orvyn::configbackup
