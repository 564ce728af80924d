/*
 * Checks each stage of the language choice by itself: the digit in the configuration text, the
 * mapping of system ids, the effect on the dialog buttons, and the precedence between file and
 * system. The first three run through tables of cases, and the last reads real files from a
 * temporary tree.
 */
#include "sysinfo/commons/ui_language.h"
#include "platform/core/dialog_language.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sysinfo/testing/fixture_tree.h"

namespace orvyn::sysinfo {
namespace {

using testing::FixtureTree;

struct ConfigTextCase {
  std::string text;
  std::optional<UiLanguage> expected;
};

TEST(UiLanguageFromBootConfigText, TakesTheFirstDigitZeroToFourOnTheLanguageLine) {
  // The case with a zero byte passes its length explicitly, since a plain literal would end at
  // that byte. It shows that the 3 behind the zero is not reached.
  const ConfigTextCase cases[] = {
      {"<Boot Settings>\r\nLanguage\t3\r\nRegion\t2\r\n", UI_LANG_FRENCH},
      {"Language\t0\r\n", UI_LANG_JAPANESE},
      {"Language\t4\r\n", UI_LANG_CHINESE},
      // 9 is not a language, and the line ends before any digit that is.
      {"Language\t9\r\nRegion\t2\r\n", std::nullopt},
      // The first digit from 0 to 4 wins, whatever follows it.
      {"Language\t15\r\n", UI_LANG_ENGLISH},
      {"Language\t\"x2\"\n", UI_LANG_GERMAN},
      // Another key that ends in the word does not count; the real key below does.
      {"CutsceneLanguage\t2\r\nLanguage\t3\r\n", UI_LANG_FRENCH},
      {"CutsceneLanguage\t2\r\n", std::nullopt},
      {"Region\t1\nLanguage\t2", UI_LANG_GERMAN},
      {std::string("Language\t\0"
                   "3\r\n",
                   12),
       std::nullopt},
      {"Language", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(UiLanguageFromBootConfigText(c.text), c.expected);
  }
}

TEST(UiLanguageForLangId, MapsTheSystemLanguage) {
  // The ids are matched whole: 0x1C0C shares its low ten bits, the primary language, with 0x040C,
  // yet it is not in the French list and gives English.
  const struct {
    uint16_t langId;
    UiLanguage expected;
  } cases[] = {
      {0x0411, UI_LANG_JAPANESE}, {0x0404, UI_LANG_CHINESE}, {0x0804, UI_LANG_CHINESE},
      {0x0C04, UI_LANG_CHINESE},  {0x1004, UI_LANG_CHINESE}, {0x1404, UI_LANG_CHINESE},
      {0x0407, UI_LANG_GERMAN},   {0x0807, UI_LANG_GERMAN},  {0x0C07, UI_LANG_GERMAN},
      {0x1007, UI_LANG_GERMAN},   {0x1407, UI_LANG_GERMAN},  {0x040C, UI_LANG_FRENCH},
      {0x080C, UI_LANG_FRENCH},   {0x0C0C, UI_LANG_FRENCH},  {0x100C, UI_LANG_FRENCH},
      {0x140C, UI_LANG_FRENCH},   {0x180C, UI_LANG_FRENCH},  {0x0813, UI_LANG_ENGLISH},
      {0x0409, UI_LANG_ENGLISH},  {0x0000, UI_LANG_ENGLISH}, {0x1C0C, UI_LANG_ENGLISH},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.langId);
    EXPECT_EQ(UiLanguageForLangId(c.langId), c.expected);
  }
}

// The buttons of the tool's boxes and pickers speak the language of its texts; the Chinese UI
// language reads the English texts.
TEST(SetUiLanguage, TheBoxesButtonsTakeTheTextsLanguage) {
  const struct {
    UiLanguage language;
    platform::DialogLanguage buttons;
  } cases[] = {{UI_LANG_JAPANESE, platform::DialogLanguage::Japanese},
               {UI_LANG_ENGLISH, platform::DialogLanguage::English},
               {UI_LANG_GERMAN, platform::DialogLanguage::German},
               {UI_LANG_FRENCH, platform::DialogLanguage::French},
               {UI_LANG_CHINESE, platform::DialogLanguage::English}};
  for (const auto& c : cases) {
    SetUiLanguage(c.language);
    EXPECT_EQ(platform::GetDialogLanguage(), c.buttons) << c.language;
  }
  // SetUiLanguage also sets the dialog language, so the System setting has to come after it or it
  // would be overwritten. Both are process-wide and would otherwise carry the last case's values
  // into later tests.
  SetUiLanguage(UI_LANG_ENGLISH);
  platform::SetDialogLanguage(platform::DialogLanguage::System);
}

TEST(ChooseUiLanguage, BootConfigurationFirstThenTheSystemLanguage) {
  FixtureTree tree;
  tree.Write("french/ORVYN_BOOT.cfg", "<Boot Settings>\r\nLanguage\t3\r\n");
  tree.Write("nine/ORVYN_BOOT.cfg", "Language\t9\r\n");
  tree.MakeFolder("empty");
  // The file's 3 beats the Japanese system id, with or without a slash at the end of the folder.
  // The next three fall back to the id: a file whose 9 is no language, a folder without the file,
  // and no folder at all.
  EXPECT_EQ(ChooseUiLanguage(tree.Path("french"), 0x0411), UI_LANG_FRENCH);
  EXPECT_EQ(ChooseUiLanguage(tree.Path("french") + "/", 0x0411), UI_LANG_FRENCH);
  EXPECT_EQ(ChooseUiLanguage(tree.Path("nine"), 0x0C04), UI_LANG_CHINESE);
  EXPECT_EQ(ChooseUiLanguage(tree.Path("empty"), 0x0411), UI_LANG_JAPANESE);
  EXPECT_EQ(ChooseUiLanguage(std::nullopt, 0x180C), UI_LANG_FRENCH);
}

}  // namespace
}  // namespace orvyn::sysinfo
