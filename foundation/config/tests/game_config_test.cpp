/*
 * Checks the game configuration, which answers for its own keys and for those of a character and a
 * control-type configuration below it. A lookup passes through these parts in a fixed order, and
 * choosing a control type changes which of two configurations takes part. Values of keys held
 * twice are copied between the parts by explicit calls. GUID texts and the rules for languages and
 * regions, which are free functions, are tested as well.
 */
#include "foundation/config/game_config.h"

#include <gtest/gtest.h>

#include "foundation/config/game_language.h"
#include "foundation/config/guid_text.h"

namespace orvyn::foundation {
namespace {

// Each test gets a new game configuration. DefineKeys is the only call made, and after it the
// character and both control-type configurations can already be asked for their keys.
class GameConfigTest : public ::testing::Test {
 protected:
  GameConfigTest() { game.DefineKeys(); }
  GameConfig game;
};

TEST_F(GameConfigTest, LookupsAnswerFromCharacterThenControlTypeThenOwnKeys) {
  struct Case {
    uint32_t key;
    const ConfigFile* answeredBy;
    const char* name;
  } cases[] = {
      {88, &game.GetCharacterConfig(), "PadMode"},               // in the own table too
      {154, &game.GetCharacterConfig(), "<Charcter Settings>"},  // in the control-type table too
      {290, game.GetControlTypeConfig(1), "MoveMode"},
      {168, game.GetControlTypeConfig(1), "AutoChangePointOfView"},
      {3, &game, "ConfigVersion"},
      {40, &game, nullptr},     // in no table: the own empty slot
      {795, nullptr, nullptr},  // past the key space: an empty entry
  };
  for (const Case& c : cases) {
    const ConfigEntry& entry = game.GetEntry(c.key);
    if (c.answeredBy != nullptr) {
      // Compares addresses, so the lookup has to return the slot itself and not a copy.
      // GetCurrentEntry reads the slot of the configuration it is called on, without passing the
      // key on to others.
      EXPECT_EQ(&entry, &c.answeredBy->GetCurrentEntry(c.key)) << c.key;
    }
    if (c.name == nullptr) {
      EXPECT_EQ(entry.GetType(), CONFIG_ENTRY_EMPTY) << c.key;
    } else {
      EXPECT_STREQ(entry.GetName(), c.name) << c.key;
    }
  }
  EXPECT_EQ(game.GetEntry(290).GetUint(), 1u);
  // The two control types have different defaults for the same key. The lookup above gave 1, the
  // value of control type 1, which is selected at the start.
  EXPECT_EQ(game.GetControlTypeConfig(0)->GetEntry(290).GetUint(), 0u);
  EXPECT_EQ(game.GetCharacterConfig().GetEntry(168).GetType(), CONFIG_ENTRY_EMPTY);
  EXPECT_STREQ(game.GetControlTypeConfig(0)->GetEntry(168).GetName(), "AutoChangePointOfView");
}

TEST_F(GameConfigTest, SelectingTheControlTypeRelinksChildSlotTwo) {
  EXPECT_EQ(game.GetSelectedControlType(), 1);
  EXPECT_TRUE(game.SelectControlType(0));
  EXPECT_EQ(game.GetChild(GameConfig::kControlTypeChildSlot), game.GetControlTypeConfig(0));
  // The special index stands for whichever control type is selected at the time of the call.
  EXPECT_EQ(game.GetControlTypeConfig(GameConfig::kSelectedControlType),
            game.GetControlTypeConfig(0));
  EXPECT_EQ(game.GetEntry(308).GetUint(), 3u);  // HotbarDisp of variant 0
  // The control type that was selected before loses its parent. It still exists and can be reached
  // by its index, but lookups no longer pass through it.
  EXPECT_EQ(game.GetControlTypeConfig(1)->GetParent(), nullptr);
  EXPECT_EQ(game.GetControlTypeConfig(0)->GetParent(), &game);
  // Only 0 and 1 can be selected. Asking for a configuration that does not exist gives null, so a
  // caller has to check the result.
  EXPECT_FALSE(game.SelectControlType(2));
  EXPECT_EQ(game.GetControlTypeConfig(5), nullptr);
}

TEST_F(GameConfigTest, OwnKeysLoadWithTheirRanges) {
  // GuidVersion and UPnP have the range 0 to 0, so a file can only set them to 0. Here 5 is
  // refused and the default stays, and Port 55000 is below its minimum of 55296.
  game.ParseText(Utf8String("GuidVersion 5 Port 55000 UPnP 0 Language 6"));
  EXPECT_EQ(game.GetEntry(2).GetUint(), 538035037u);
  EXPECT_EQ(game.GetEntry(8).GetUint(), 55296u);
  EXPECT_EQ(game.GetEntry(7).GetUint(), 0u);
  EXPECT_EQ(game.GetEntry(4).GetUint(), 6u);
  game.ParseText(Utf8String("GuidVersion 0 UPnP 3"));
  EXPECT_EQ(game.GetEntry(2).GetUint(), 0u);
  EXPECT_EQ(game.GetEntry(7).GetUint(), 1u);
}

TEST_F(GameConfigTest, TypedAccessors) {
  EXPECT_FALSE(game.IsCutsceneMovieOpeningOn());
  game.SetCutsceneMovieOpening(true);
  EXPECT_TRUE(game.IsCutsceneMovieOpeningOn());
  // The 64-bit value is split over two slots, the low half in key 9 and the high half in key 10.
  game.SetLastLogin(0x0123456789ABCDEFull);
  EXPECT_EQ(game.GetEntry(9).GetUint(), 0x89ABCDEFu);
  EXPECT_EQ(game.GetEntry(10).GetUint(), 0x01234567u);
  EXPECT_EQ(game.GetLastLogin(), 0x0123456789ABCDEFull);
  EXPECT_EQ(game.GetServiceIndex(), 0xFF);  // default 4294967295, low eight bits
  game.SetServiceIndex(3);
  EXPECT_EQ(game.GetServiceIndex(), 3);
  // The largest 16-bit number, which must come back whole.
  game.SetWorldId(65535);
  EXPECT_EQ(game.GetWorldId(), 65535);
  EXPECT_TRUE(game.IsValid());
}

TEST_F(GameConfigTest, GatherAndSpreadCopyOnlySharedValueSlots) {
  // Key 88 exists in both the game and the character table. Gathering copies the character's value
  // into the game's own slot, and spreading copies it back.
  game.GetCharacterConfig().GetEntry(88).SetUint(1, RANGE_RESET);
  game.GatherSubConfigValues();
  EXPECT_EQ(game.GetCurrentEntry(88).GetUint(), 1u);
  // Only the value is copied. The slot still belongs to the game configuration.
  EXPECT_EQ(game.GetCurrentEntry(88).GetOwner(), &game);
  EXPECT_EQ(game.GetCurrentEntry(290).GetType(), CONFIG_ENTRY_EMPTY);  // not an own key

  // Makes the two slots differ again, so the 1 below can only come from the gathered copy.
  game.GetCharacterConfig().GetEntry(88).SetUint(0, RANGE_RESET);
  game.SpreadSubConfigValues();
  EXPECT_EQ(game.GetCharacterConfig().GetEntry(88).GetUint(), 1u);
  EXPECT_EQ(game.GetCharacterConfig().GetCurrentEntry(88).GetOwner(), &game.GetCharacterConfig());
}

TEST(GuidText, ParsesFourGroupsAndFormatsThemBack) {
  Guid guid;
  // The text has four groups of 8, 4, 4 and 16 hexadecimal digits in braces. The last group fills
  // data4 byte by byte from the left, so 0123 becomes 0x01, 0x23.
  ASSERT_TRUE(ParseGuidText(guid, Utf8String("{0a1b2c3d-4e5f-6789-0123456789abcdef}")));
  EXPECT_EQ(guid.data1, 0x0A1B2C3Du);
  EXPECT_EQ(guid.data2, 0x4E5F);
  EXPECT_EQ(guid.data3, 0x6789);
  const uint8_t data4[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(guid.data4[i], data4[i]) << i;
  Utf8String text;
  FormatGuidText(text, guid);
  EXPECT_STREQ(text.CStr(), "{0A1B2C3D-4E5F-6789-0123456789ABCDEF}");

  Guid untouched;
  // The common form with five groups is refused, and so is a text without braces.
  EXPECT_FALSE(ParseGuidText(untouched, Utf8String("{0a1b2c3d-4e5f-6789-0123-456789abcdef}")));
  EXPECT_FALSE(ParseGuidText(untouched, Utf8String("0a1b2c3d-4e5f-6789-0123456789abcdef")));
  EXPECT_TRUE(ParseGuidText(untouched, Utf8String("{00000000-0000-0000-0000000000000000}")));
}

TEST(GameLanguage, CodesNamesAndTextRules) {
  struct Case {
    int32_t language;
    const char* code;
    const char* separator;
    char decimal;
    bool chinese;
  } cases[] = {
      {0, "ja", "", '.', false},  {1, "en", " -", '.', false}, {2, "de", " -", ',', false},
      {3, "fr", " ", ',', false}, {4, "chs", "", '.', true},   {5, "cht", "", '.', true},
      {6, "", "", '.', false},    {-1, "", "", '.', false},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(LanguageToCode(c.language), c.code) << c.language;
    EXPECT_STREQ(GetLanguageSeparatorText(c.language), c.separator) << c.language;
    EXPECT_EQ(GetDecimalSeparator(c.language), c.decimal) << c.language;
    EXPECT_EQ(IsChineseLanguage(c.language), c.chinese) << c.language;
    // Numbers that are no language have an empty code, and an empty code leads back to -1, so the
    // way back is checked only for real languages.
    if (c.code[0] != 0) {
      EXPECT_EQ(LanguageFromCode(c.code), c.language);
    }
  }
  // Codes and region names must match in case: "EN" and "Europe" are unknown and give -1.
  EXPECT_EQ(ParseLanguageCode("EN"), -1);
  EXPECT_EQ(LanguageFromCode(""), -1);
  EXPECT_EQ(RegionFromName("japan"), 1);
  EXPECT_EQ(ParseRegionName("north_america"), 2);
  EXPECT_EQ(RegionFromName("europe"), 3);
  EXPECT_EQ(RegionFromName("china"), 4);
  EXPECT_EQ(RegionFromName("Europe"), -1);
  EXPECT_EQ(MakeLanguageValue(3).number, 3);
  EXPECT_EQ(MakeRegionValue(2).number, 2);
}

TEST(GameLanguage, CapitalisesByLanguage) {
  // English raises only the first letter and German the first letter of every word. French raises
  // the first letter and drops its accent, so the two bytes of é become a single E and the text
  // gets shorter. Japanese is left alone.
  struct Case {
    int32_t language;
    const char* text;
    const char* expected;
  } cases[] = {
      {1, "the blue sky", "The blue sky"},
      {2, "der blaue himmel", "Der Blaue Himmel"},
      {3, "\xC3\xA9t\xC3\xA9 bleu", "Et\xC3\xA9 bleu"},
      {0, "abc", "abc"},
  };
  for (const Case& c : cases) {
    Utf8String text(c.text);
    CapitaliseForLanguage(c.language, text);
    EXPECT_STREQ(text.CStr(), c.expected) << c.language;
  }
}

}  // namespace
}  // namespace orvyn::foundation
