// The shape of the key tables: slot counts, counts per type, key sets, overlaps and the rows that
// stored files and the programs rely on.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <span>
#include <string>

#include "foundation/config/boot_config.h"
#include "foundation/config/boot_debug_config.h"
#include "foundation/config/character_config_table.h"
#include "foundation/config/control_type_config_table.h"
#include "foundation/config/dev_config.h"
#include "foundation/config/game_config.h"

namespace orvyn::foundation {
namespace {

// Tally of one table as ShapeOf finds it. The counters hold rows per type, and keys holds each key
// once, so both the size of a table and its exact key set can be checked.
struct Shape {
  size_t sections = 0, uints = 0, floats = 0, texts = 0;
  // The start values are reversed so that the first row replaces both. A table with no rows would
  // leave them as they are.
  uint32_t lowest = kUintMax, highest = 0;
  std::set<uint32_t> keys;
};

// Walks a table once and checks each row on the way. The checks are EXPECTs, so a bad row is
// reported and the tally still runs on to the end of the table.
Shape ShapeOf(std::span<const ConfigKeyDefinition> table) {
  Shape shape;
  for (const ConfigKeyDefinition& row : table) {
    // insert reports false when the key was already there. The set then keeps one copy while the
    // type counter below still counts both rows.
    EXPECT_TRUE(shape.keys.insert(row.key).second) << "key " << row.key << " twice";
    EXPECT_NE(row.name, nullptr);
    shape.lowest = std::min(shape.lowest, row.key);
    shape.highest = std::max(shape.highest, row.key);
    switch (row.type) {
      case CONFIG_ENTRY_SECTION:
        ++shape.sections;
        // Section rows carry their heading, bracket included, as the name. The writer prints it as
        // it stands and the tokenizer reads a <...> run as one token, so the bracket has to be
        // part of the name.
        EXPECT_EQ(row.name[0], '<') << row.key;
        break;
      case CONFIG_ENTRY_UINT:
        ++shape.uints;
        break;
      case CONFIG_ENTRY_FLOAT:
        ++shape.floats;
        break;
      case CONFIG_ENTRY_STRING:
        ++shape.texts;
        // Text rows need a default that is at least an empty string. Null fails here.
        EXPECT_NE(row.textDefault, nullptr) << row.key;
        break;
      default:
        ADD_FAILURE() << "untyped row " << row.key;
    }
  }
  return shape;
}

// Builds the key set first to last with both ends included, so Range(313, 323) has eleven keys. If
// last is below first, the set is empty.
std::set<uint32_t> Range(uint32_t first, uint32_t last) {
  std::set<uint32_t> keys;
  for (uint32_t k = first; k <= last; ++k)
    keys.insert(k);
  return keys;
}

// The counts add up to the number of keys: dev has 12 + 104 + 32 = 148 rows over keys 0 to 151,
// which leaves four holes. A new row changes its type count here and, if it lies at an end, the
// lowest or highest key too.
TEST(ConfigTables, CountsPerTypeAndKeyRanges) {
  struct Case {
    const char* table;
    std::span<const ConfigKeyDefinition> rows;
    size_t sections, uints, floats, texts;
    uint32_t lowest, highest;
  } cases[] = {
      {"boot", BootConfigTable(), 2, 15, 0, 0, 0, 16},
      {"boot debug", BootDebugConfigTable(), 4, 47, 0, 21, 0, 71},
      {"dev", DevConfigTable(), 12, 104, 0, 32, 0, 151},
      {"game", GameConfigTable(), 16, 164, 2, 19, 0, 794},
      {"character", CharacterConfigTable(), 4, 403, 9, 2, 54, 754},
      {"control type, common", ControlTypeCommonTable(), 2, 141, 3, 0, 154, 721},
  };
  for (const Case& c : cases) {
    const Shape shape = ShapeOf(c.rows);
    EXPECT_EQ(shape.sections, c.sections) << c.table;
    EXPECT_EQ(shape.uints, c.uints) << c.table;
    EXPECT_EQ(shape.floats, c.floats) << c.table;
    EXPECT_EQ(shape.texts, c.texts) << c.table;
    EXPECT_EQ(shape.lowest, c.lowest) << c.table;
    EXPECT_EQ(shape.highest, c.highest) << c.table;
  }
  // The variant rows have their own type with two defaults, so ShapeOf cannot take them and only
  // their number is checked.
  EXPECT_EQ(ControlTypeVariantTable().size(), 29u);
}

// Slots are what a configuration reserves, rows are what its table fills. A slot without a row
// must be listed here, so a key that is dropped by accident shows up as a difference between the
// two sets.
TEST(ConfigTables, EmptySlotsAreTheDocumentedOnes) {
  struct Case {
    const char* table;
    std::span<const ConfigKeyDefinition> rows;
    uint32_t slots;
    std::set<uint32_t> empty;
  } cases[] = {
      {"boot", BootConfigTable(), kBootConfigSlots, {}},
      {"boot debug", BootDebugConfigTable(), kBootDebugConfigSlots, {72, 73}},
      {"dev", DevConfigTable(), kDevConfigSlots, {19, 38, 39, 90}},
  };
  for (const Case& c : cases) {
    // Slots are numbered from 0, so the last key is one less than the slot count.
    std::set<uint32_t> expected = Range(0, c.slots - 1);
    for (uint32_t k : c.empty)
      expected.erase(k);
    EXPECT_EQ(ShapeOf(c.rows).keys, expected) << c.table;
  }
}

// The game keys are spread over its own table, the character table and the control-type tables,
// all numbered in one key space. The sizes agree with the overlaps: 201 + 418 + 175 = 794 rows,
// less 4 keys counted twice, gives 790 different keys, and the 5 unused ones make 795 slots.
TEST(ConfigTables, GameKeySpaceOverlapsAndGaps) {
  const std::set<uint32_t> own = ShapeOf(GameConfigTable()).keys;
  const std::set<uint32_t> character = ShapeOf(CharacterConfigTable()).keys;
  std::set<uint32_t> control = ShapeOf(ControlTypeCommonTable()).keys;
  // Common and variant rows together make up a control-type configuration, so a key may stand in
  // only one of the two tables: 146 + 29 = 175.
  for (const ControlTypeVariantKey& row : ControlTypeVariantTable()) {
    EXPECT_TRUE(control.insert(row.key).second) << row.key;
  }
  EXPECT_EQ(own.size(), 201u);
  EXPECT_EQ(character.size(), 418u);
  EXPECT_EQ(control.size(), 175u);

  std::map<uint32_t, int> tablesPerKey;
  const std::set<uint32_t>* tables[] = {&own, &character, &control};
  for (const std::set<uint32_t>* keys : tables) {
    for (uint32_t k : *keys)
      ++tablesPerKey[k];
  }
  std::set<uint32_t> inTwo, inNone;
  for (uint32_t k = 0; k < kGameConfigSlots; ++k) {
    // operator[] adds a missing key with the value 0, so keys that no table has are counted as
    // well.
    if (tablesPerKey[k] == 0)
      inNone.insert(k);
    if (tablesPerKey[k] >= 2)
      inTwo.insert(k);
    EXPECT_LE(tablesPerKey[k], 2) << k;
  }
  EXPECT_EQ(inNone, (std::set<uint32_t>{40, 203, 528, 538, 619}));
  EXPECT_EQ(inTwo, (std::set<uint32_t>{79, 88, 151, 154}));
  // Key 154 is shared by the character and control-type tables. The other three are below 154, the
  // lowest control-type key, so their second table can only be the character table.
  EXPECT_TRUE(own.count(79) && own.count(88) && own.count(151) && character.count(154) &&
              control.count(154));
  EXPECT_EQ(*control.begin(), 154u);
  // The highest common key is 721, so 725 comes from the variant rows.
  EXPECT_EQ(*control.rbegin(), 725u);
}

// The variant keys: twenty defaults differ between the variants.
TEST(ConfigTables, ControlTypeVariantsDifferWhereDocumented) {
  std::set<uint32_t> differing;
  for (const ControlTypeVariantKey& row : ControlTypeVariantTable()) {
    if (row.defaultVariant0 != row.defaultVariant1)
      differing.insert(row.key);
  }
  // Eleven keys in the run 313 to 323 and nine single ones make the twenty. The remaining nine of
  // the 29 variant rows have the same default in both variants.
  std::set<uint32_t> expected = Range(313, 323);
  expected.insert({283, 290, 308, 324, 355, 548, 675, 678, 722});
  EXPECT_EQ(differing, expected);
}

// Finds a row by key with a linear search and returns a reference into the table itself. A missing
// key fails the test but still gives the caller a row to read.
const ConfigKeyDefinition& Row(std::span<const ConfigKeyDefinition> table, uint32_t key) {
  for (const ConfigKeyDefinition& row : table) {
    if (row.key == key)
      return row;
  }
  // Static because a reference to it is returned. Its type is section, so the callers' checks for
  // a number or a text fail as well.
  static const ConfigKeyDefinition kNone = KeySection(0xFFFFFFFF, "<none>");
  ADD_FAILURE() << "no key " << key;
  return kNone;
}

// Pins single rows by key, name, default and range. Files store names and values, so a renamed row
// would no longer match its line in a file written earlier.
TEST(ConfigTables, RowsThatStoredFilesRelyOn) {
  struct UintCase {
    const char* table;
    std::span<const ConfigKeyDefinition> rows;
    uint32_t key;
    const char* name;
    // A default may lie outside its own range. UPnP has default 1 and range 0 to 0, so a file can
    // set it to 0, and any other number brings back the 1.
    uint32_t defaultValue, minimum, maximum;
  } uints[] = {
      {"boot", BootConfigTable(), 4, "Region", 1, 1, 4},
      {"boot", BootConfigTable(), 16, "SkipConfirmExpansionInstallDialogID", 0, 0, 255},
      {"boot debug", BootDebugConfigTable(), 14, "DownloadPause", 1000, 0, kUintMax},
      {"boot debug", BootDebugConfigTable(), 9, "DisableCertError", 0, 0, 1},
      {"boot debug", BootDebugConfigTable(), 71, "TokenPortValue", 0, 0, kUintMax},
      {"dev", DevConfigTable(), 47, "GameQuitMessageBox", 1, 0, 0},
      {"dev", DevConfigTable(), 67, "LobbyRetryCount", 30, 30, 600},
      {"dev", DevConfigTable(), 16, "ResourceCategory", kUintMax, 0, kUintMax},
      {"dev", DevConfigTable(), 66, "LobbyPort09", 54994, 0, 54995},
      {"dev", DevConfigTable(), 139, "FTCCraftQuality", 0x0087B9, 0, kUintMax},
      {"game", GameConfigTable(), 2, "GuidVersion", 538035037, 0, 0},
      {"game", GameConfigTable(), 7, "UPnP", 1, 0, 0},
      {"game", GameConfigTable(), 8, "Port", 55296, 55296, 55551},
      {"game", GameConfigTable(), 15, "ScreenLeft", 2147483648u, 0, kUintMax},
      {"game", GameConfigTable(), 753, "CutsceneMovieOpening", 0, 0, 1},
      {"character", CharacterConfigTable(), 88, "PadMode", 0, 0, 1},
      {"character", CharacterConfigTable(), 604, "ColorLS1", 0xFFD4FF7F, 0, kUintMax},
      {"character", CharacterConfigTable(), 522, "PartyListStatus", 5, 5, 10},
      {"control type", ControlTypeCommonTable(), 708, "DutyListNumDisp", 5, 1, 5},
  };
  for (const UintCase& c : uints) {
    const ConfigKeyDefinition& row = Row(c.rows, c.key);
    EXPECT_EQ(row.type, CONFIG_ENTRY_UINT) << c.table << " " << c.key;
    EXPECT_STREQ(row.name, c.name) << c.table << " " << c.key;
    EXPECT_EQ(row.uintDefault, c.defaultValue) << c.table << " " << c.key;
    EXPECT_EQ(row.uintMinimum, c.minimum) << c.table << " " << c.key;
    EXPECT_EQ(row.uintMaximum, c.maximum) << c.table << " " << c.key;
  }

  struct TextCase {
    std::span<const ConfigKeyDefinition> rows;
    uint32_t key;
    const char* name;
    const char* defaultText;
  } texts[] = {
      {BootDebugConfigTable(), 7, "MainUrlValue", "{}"},
      {BootDebugConfigTable(), 24, "FakeHashValue", ""},
      {DevConfigTable(), 11, "UseArcPackCategoryArray",
       "{0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0}"},
      {DevConfigTable(), 72, "FrontProtocol", "TCP"},
      {GameConfigTable(), 81, "InstanceGuid", "{00000000-0000-0000-0000000000000000}"},
      {GameConfigTable(), 84, "Alias", "{0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0}"},
      {GameConfigTable(), 793, "PadButton_R3", "Camera_Modechange"},
      {CharacterConfigTable(), 541, "LogTabName3", ""},
  };
  for (const TextCase& c : texts) {
    const ConfigKeyDefinition& row = Row(c.rows, c.key);
    EXPECT_EQ(row.type, CONFIG_ENTRY_STRING) << c.key;
    EXPECT_STREQ(row.name, c.name) << c.key;
    EXPECT_STREQ(row.textDefault, c.defaultText) << c.key;
  }

  // Two keys share one name and differ only in key, default and range. Key 166 also has a default,
  // 0.61, below its minimum of 0.69, and the table must keep both numbers as they are.
  const ConfigKeyDefinition& zoom = Row(CharacterConfigTable(), 166);
  const ConfigKeyDefinition& distance = Row(CharacterConfigTable(), 167);
  EXPECT_STREQ(zoom.name, "LockonDefaultZoom");
  EXPECT_STREQ(distance.name, "LockonDefaultZoom");
  EXPECT_FLOAT_EQ(zoom.floatDefault, 0.61f);
  EXPECT_FLOAT_EQ(zoom.floatMinimum, 0.69f);
  EXPECT_FLOAT_EQ(distance.floatDefault, 6.0f);
  EXPECT_FLOAT_EQ(distance.floatMaximum, 20.0f);
  // Section names are compared letter for letter, because the same letters are written to files
  // and matched on reading.
  EXPECT_STREQ(Row(CharacterConfigTable(), 154).name, "<Charcter Settings>");
  EXPECT_STREQ(Row(ControlTypeCommonTable(), 154).name, "<Charcter Settings>");
  EXPECT_STREQ(Row(GameConfigTable(), 794).name, "<CUSTOM CONFIGURATION>");
  EXPECT_FLOAT_EQ(Row(GameConfigTable(), 83).floatDefault, 0.55f);
  EXPECT_FLOAT_EQ(Row(ControlTypeCommonTable(), 171).floatMinimum, -0.08f);
}

TEST(ConfigTables, DefaultFilesOfTheNeverLoadedConfigurations) {
  DevConfig dev;
  dev.DefineKeys();
  Utf8String text;
  ASSERT_EQ(dev.WriteText(text), CONFIG_RESULT_OK);
  // 41 is the length of the whole literal without its end mark: 2 + 25 + 4 + 8 + 2. Only the start
  // of the file is compared.
  EXPECT_EQ(std::strncmp(text.CStr(), "\r\n<HALCYON Dev Config File>\r\n\r\n<System>\r\n", 41), 0);

  GameConfig game;
  game.DefineKeys();
  // text still holds the dev file at this point. The line count below comes out right only if
  // WriteText replaces the old content.
  ASSERT_EQ(game.WriteText(text), CONFIG_RESULT_OK);
  const std::string written(text.CStr(), text.ByteLength());
  size_t lines = 0, emptyLines = 0;
  for (size_t start = 0; start < written.size();) {
    const size_t end = written.find("\r\n", start);
    // This has to stop the test. With npos, end + 2 would wrap round to 1 and the loop would never
    // finish.
    ASSERT_NE(end, std::string::npos);
    ++lines;
    if (end == start)
      ++emptyLines;
    start = end + 2;
  }
  EXPECT_EQ(lines, 201u + 16u);  // one line per own key, one empty line before each section
  EXPECT_EQ(emptyLines, 16u);
  // The last slot, 794, is a section without keys, so its heading closes the file.
  const std::string tail = "\r\n<CUSTOM CONFIGURATION>\r\n";
  EXPECT_EQ(written.substr(written.size() - tail.size()), tail);
  EXPECT_NE(written.find("DeadArea\t0.550000\r\n"), std::string::npos);
  EXPECT_NE(written.find("InstanceGuid\t{00000000-0000-0000-0000000000000000}\r\n"),
            std::string::npos);

  GameSubConfig character;
  character.DefineCharacterKeys();
  ASSERT_EQ(character.WriteText(text), CONFIG_RESULT_OK);
  const std::string characterText(text.CStr(), text.ByteLength());
  // The names are equal, so the two lines are told apart by their default values.
  const size_t first = characterText.find("LockonDefaultZoom\t0.610000\r\n");
  const size_t second = characterText.find("LockonDefaultZoom\t6.000000\r\n");
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(second, std::string::npos);
  // The reader gives equal names to their slots in file order, so key 166 must be written before
  // key 167.
  EXPECT_LT(first, second);
}

// The developer overrides could turn off certificate checks or send traffic elsewhere: no file
// may ever reach them.
template <typename T>
concept LoadableFromFile = requires(T& config) {
  config.Load(std::u16string());
}
|| requires(T& config) {
  config.LoadAsync(std::u16string(), nullptr, nullptr);
};
// Checked while compiling: the concept asks only whether one of the two calls would compile and
// runs neither. Adding either function to BootDebugConfig breaks the build here.
static_assert(!LoadableFromFile<BootDebugConfig>);
// Shows that the concept can be true at all. If the parameters of the load functions changed, it
// would be false for every type and the line above would prove nothing.
static_assert(LoadableFromFile<BootConfig>);

TEST(ConfigTables, NeverLoadedConfigurationsAnswerTheirDefaults) {
  BootDebugConfig debug;
  debug.DefineKeys();
  EXPECT_EQ(debug.GetEntry(BOOT_DEBUG_KEY_LAUNCHER_DEBUG_MODE).GetUint(), 0u);
  EXPECT_EQ(debug.GetEntry(BOOT_DEBUG_KEY_DOWNLOAD_PAUSE).GetUint(), 1000u);
  EXPECT_EQ(debug.GetEntry(BOOT_DEBUG_KEY_FAKE_USER_AGENT).GetUint(), 0u);
  // Slot 72 exists but has no row, so it answers with an empty entry.
  EXPECT_EQ(debug.GetEntry(72).GetType(), CONFIG_ENTRY_EMPTY);
  EXPECT_TRUE(debug.IsValid());

  DevConfig dev;
  dev.DefineKeys();
  dev.ParseText(Utf8String("GameQuitMessageBox 0"));
  EXPECT_EQ(dev.GetEntry(47).GetUint(), 0u);
  // The value before this is 0, so the 1 shows that a number out of range brings back the default
  // and does not keep the current value. LobbyRetryCount 10 is below its minimum of 30 and becomes
  // 30.
  dev.ParseText(Utf8String("GameQuitMessageBox 2 LobbyRetryCount 10"));
  EXPECT_EQ(dev.GetEntry(47).GetUint(), 1u);
  EXPECT_EQ(dev.GetEntry(67).GetUint(), 30u);
}

}  // namespace
}  // namespace orvyn::foundation
