/*
 * Checks how the updater turns its command line into start values. The fixture encodes a map of
 * keys into one argument and parses it back under the same manual clock, so a test decides how old
 * the string is. Most cases take the complete set of keys and change one of them, then look at the
 * two result flags and the values. The plain tests at the end cover number parsing, the cut from
 * program path to folder, and the limit on the game version.
 */
#include "updater/core/start_values.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/args/encoded_arguments.h"
#include "testsupport/code_page_text.h"

namespace orvyn::updater {
namespace {

using Keys = std::map<std::string, std::string>;

const Keys kComplete = {
    {"ShowMode", "2"},
    {"NextExe", "/games/halcyon/game/orvyn.exe"},
    {"CallerWindow", "4660"},
    {"BootVersion", "2019.01.01.0000.0000"},
    {"GameVersion", "2012.01.01.0000.0000"},
    {"UserPath", "/home/p/Documents/My Games/HALCYON - Tidewake"},
    {"IsSteam", "0"},
};

// Works on its own copy of the map, so kComplete stays whole. An empty value removes the key,
// which means these cases cannot express a key that is present but empty.
Keys With(Keys keys, const std::string& key, const std::string& value) {
  if (value.empty())
    keys.erase(key);
  else
    keys[key] = value;
  return keys;
}

class ArgumentsTest : public ::testing::Test {
 protected:
  std::string Encode(const Keys& keys) {
    // The encoder gets the clock that Parse uses too, so a string is fresh until a test advances
    // m_clock.
    foundation::EncodedArguments arguments(m_clock);
    for (const auto& [key, value] : keys)
      arguments.SetText(key, value);
    return arguments.Encode();
  }
  ArgumentParseResult Parse(const std::vector<std::string>& arguments) {
    // Starts from blank values, so nothing an earlier parse stored can satisfy a later check.
    m_values = UpdaterStartValues();
    return ParseUpdaterArguments(arguments, m_values, m_clock);
  }

  platform::ManualClock m_clock{5000000};
  UpdaterStartValues m_values;
};

TEST_F(ArgumentsTest, SevenKeysFillTheStartValues) {
  // The arguments around the encoded one must be passed over without spoiling the result.
  auto result = Parse({"orvynupdater.exe", "-x", Encode(kComplete), "//"});
  EXPECT_TRUE(result.complete);
  EXPECT_FALSE(result.callerWindowMissing);
  EXPECT_EQ(m_values.showMode, 2u);
  EXPECT_EQ(m_values.nextExePath, "/games/halcyon/game/orvyn.exe");
  // No key carries this value: it is NextExe cut at its last separator.
  EXPECT_EQ(m_values.targetFolder, "/games/halcyon/game");
  EXPECT_EQ(m_values.callerWindow, 4660u);
  EXPECT_EQ(m_values.bootVersion, "2019.01.01.0000.0000");
  EXPECT_EQ(m_values.gameVersion, "2012.01.01.0000.0000");
  EXPECT_EQ(m_values.userPath, u"/home/p/Documents/My Games/HALCYON - Tidewake");
  EXPECT_EQ(m_values.isSteam, 0u);
}

// The two flags are independent. A CallerWindow of 0 is a key that is there, so the set is
// complete, yet it names no window; leaving the key out makes both flags report it.
struct KeyCase {
  const char* name;
  Keys keys;
  bool complete;
  bool callerMissing;
};

TEST_F(ArgumentsTest, MissingEmptyAndOverlongKeys) {
  // The limits are tested on both sides. For NextExe, the slash and 258 letters make 259
  // characters and pass, while one letter more makes 260 and fails; the versions pass at 63 and
  // fail at 64.
  const std::vector<KeyCase> cases = {
      {"no ShowMode", With(kComplete, "ShowMode", ""), false, false},
      {"no IsSteam", With(kComplete, "IsSteam", ""), false, false},
      {"no CallerWindow", With(kComplete, "CallerWindow", ""), false, true},
      {"CallerWindow 0", With(kComplete, "CallerWindow", "0"), true, true},
      {"CallerWindow text", With(kComplete, "CallerWindow", "window"), true, true},
      {"NextExe 259", With(kComplete, "NextExe", "/" + std::string(258, 'a')), true, false},
      {"NextExe 260", With(kComplete, "NextExe", "/" + std::string(259, 'a')), false, false},
      {"BootVersion 63", With(kComplete, "BootVersion", std::string(63, '1')), true, false},
      {"BootVersion 64", With(kComplete, "BootVersion", std::string(64, '1')), false, false},
      {"GameVersion 64", With(kComplete, "GameVersion", std::string(64, '1')), false, false},
      {"UserPath 260", With(kComplete, "UserPath", std::string(260, 'u')), false, false},
      {"UserPath 259", With(kComplete, "UserPath", std::string(259, 'u')), true, false},
  };
  for (const KeyCase& c : cases) {
    auto result = Parse({"updater", Encode(c.keys)});
    EXPECT_EQ(result.complete, c.complete) << c.name;
    EXPECT_EQ(result.callerWindowMissing, c.callerMissing) << c.name;
  }
}

// A user folder named in bytes the code page does not read names no folder: it is refused like
// one too long, never traded for the default folder, where the caller does not work.
TEST_F(ArgumentsTest, AUserPathThatDoesNotDecodeIsRefused) {
  const std::optional<std::string> bytes = testsupport::BytesTheCodePageCannotRead();
  if (!bytes)
    GTEST_SKIP() << "every byte is a character in this code page";
  EXPECT_FALSE(Parse({"updater", Encode(With(kComplete, "UserPath", *bytes))}).complete);
  // The refused text must not leave a partly decoded path behind.
  EXPECT_EQ(m_values.userPath, u"");
}

TEST_F(ArgumentsTest, OnlyLongSlashArgumentsAreRead) {
  const std::string encoded = Encode(kComplete);
  EXPECT_FALSE(Parse({"updater"}).complete);
  EXPECT_FALSE(Parse({encoded}).complete);  // the program name is never read
  // Without its first character the string no longer counts as an encoded argument.
  EXPECT_FALSE(Parse({"updater", encoded.substr(1)}).complete);
  EXPECT_TRUE(Parse({"updater", "//x", encoded, "-//", "//"}).complete);
}

TEST_F(ArgumentsTest, AStaleStringCountsAsNoKeys) {
  const std::string encoded = Encode(kComplete);
  // Puts 61 seconds between encoding and parsing; no real time passes.
  m_clock.AdvanceMs(61000);
  auto result = Parse({"updater", encoded});
  EXPECT_FALSE(result.complete);
  EXPECT_TRUE(result.callerWindowMissing);
  EXPECT_EQ(m_values.showMode, 0u);
}

TEST(ArgumentNumber, ReadLikeStrtoulWithBaseZero) {
  const std::vector<std::pair<std::string, uint32_t>> cases = {
      {"42", 42},
      {"0x1A2b", 0x1A2B},
      {"010", 8},
      {"0x", 0},
      {"abc", 0},
      {"12abc", 12},
      {" 7", 7},
      {"4294967295", 4294967295u},
      {"0x123456789", 0x23456789},  // only the low 32 bits of a window handle count
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(ParseArgumentNumber(text), expected) << text;
}

// Either kind of separator counts and the last one wins, so /a/b\c.exe is cut at the backslash. A
// separator at the very start does not cut, which leaves /orvynboot.exe whole.
TEST(TargetFolder, CutAtTheLastSeparatorAfterTheFirstCharacter) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:/a/b/orvynboot.exe", "C:/a/b"},
      {"C:\\a\\b\\orvynboot.exe", "C:\\a\\b"},
      {"/a/b\\c.exe", "/a/b"},
      {"/orvynboot.exe", "/orvynboot.exe"},
      {"orvynboot.exe", "orvynboot.exe"},
      {"a/", "a"},
  };
  for (const auto& [path, folder] : cases)
    EXPECT_EQ(TargetFolderOf(path), folder) << path;
}

TEST(GameVersion, SetOnlyWhenItFitsSixtyFourBytes) {
  UpdaterStartup startup;
  EXPECT_TRUE(startup.SetGameVersion("2012.01.01.0000.0000"));
  // 63 characters and the terminator fill the 64 bytes exactly.
  EXPECT_TRUE(startup.SetGameVersion(std::string(63, '7').c_str()));
  EXPECT_EQ(startup.GetGameVersion(), std::string(63, '7'));
  EXPECT_FALSE(startup.SetGameVersion(std::string(64, '8').c_str()));
  EXPECT_FALSE(startup.SetGameVersion(nullptr));
  // A refused version, too long or null, leaves the earlier one in place.
  EXPECT_EQ(startup.GetGameVersion(), std::string(63, '7'));
}

}  // namespace
}  // namespace orvyn::updater
