/*
 * Checks the encoded argument text from both ends, with one object writing and a separate one
 * reading, as two programs would. Manual clocks set the ticks from which key, stamp and freshness
 * follow, so period changes and ageing are reproduced without waiting. Besides round trips, the
 * tests pin one exact text, feed damaged frames to Decode, and call the parser and the gathering
 * functions directly.
 */
#include "foundation/args/encoded_arguments.h"

#include <gtest/gtest.h>

#include "foundation/args/encoded_arguments_constants.h"

namespace orvyn::foundation {
namespace {
namespace ea = encoded_arguments;

// 305419896 in decimal: period base 0x12300000, check index 3. It lies 284280 ms into its period,
// so the small clock moves in these tests stay within the same key.
constexpr uint32_t kTick = 0x12345678;

// Entries go through SetText and are therefore escaped; the stamp is the clock's tick at the time
// of this call.
std::string EncodeWith(platform::ManualClock& clock,
                       const std::vector<std::pair<std::string, std::string>>& entries) {
  EncodedArguments writer(clock);
  for (const auto& [key, value] : entries)
    writer.SetText(key, value);
  return writer.Encode();
}

TEST(EncodedArgumentsTest, RoundTripKeepsBlanksAndPaths) {
  platform::ManualClock clock(kTick);
  std::string text = EncodeWith(clock, {{"UserPath", "/home/a b/My Games/HALCYON - Tidewake"},
                                        {"Show Mode", "1"},
                                        {"ExecuteArg", "token=a  b"}});
  // Half a second changes neither the period nor the freshness, so all three entries are counted
  // below.
  clock.AdvanceMs(500);
  EncodedArguments reader(clock);
  ASSERT_TRUE(reader.Decode(text));
  EXPECT_EQ(reader.Get("UserPath"), "/home/a b/My Games/HALCYON - Tidewake");
  EXPECT_EQ(reader.Get("Show Mode"), "1");
  EXPECT_EQ(reader.Get("ExecuteArg"), "token=a  b");
  EXPECT_EQ(reader.Get("Missing"), "");
  EXPECT_EQ(reader.GetCount(), 3u);

  // Entries come in key order, the stamp skipped, keys in their escaped form.
  std::string key, value;
  ASSERT_TRUE(reader.GetEntry(0, key, value));
  EXPECT_EQ(key, "ExecuteArg");
  ASSERT_TRUE(reader.GetEntry(1, key, value));
  EXPECT_EQ(key, "Show  Mode");
  EXPECT_EQ(value, "1");
  ASSERT_TRUE(reader.GetEntry(2, key, value));
  EXPECT_EQ(key, "UserPath");
  EXPECT_FALSE(reader.GetEntry(3, key, value));
  // The failed call has left the key of the previous one in place.
  EXPECT_EQ(key, "UserPath");
}

TEST(EncodedArgumentsTest, NumbersAreWrittenInFull64Bits) {
  platform::ManualClock clock(kTick);
  EncodedArguments writer(clock);
  // The value needs more than 32 bits, so a cut to that width anywhere on the way would show.
  writer.SetNumber("CallerWindow", 0x123456789ABCDEFull);
  std::string text = writer.Encode();
  EncodedArguments reader(clock);
  ASSERT_TRUE(reader.Decode(text));
  EXPECT_EQ(reader.Get("CallerWindow"), "81985529216486895");
}

// The text is just " T =305419896", 13 bytes padded to 16. Read at the same tick its age is 0,
// which counts as fresh; the count of 0 therefore comes from leaving out the stamp.
TEST(EncodedArgumentsTest, AnEmptyObjectCarriesOnlyItsStamp) {
  platform::ManualClock clock(kTick);
  std::string text = EncodeWith(clock, {});
  EncodedArguments reader(clock);
  ASSERT_TRUE(reader.Decode(text));
  EXPECT_TRUE(reader.IsFresh());
  EXPECT_EQ(reader.GetCount(), 0u);
  EXPECT_EQ(reader.GetStamp(), std::to_string(kTick));
  std::string key, value;
  EXPECT_FALSE(reader.GetEntry(0, key, value));
}

TEST(EncodedArgumentsTest, AnEmptyValueRemovesTheKey) {
  platform::ManualClock clock(kTick);
  EncodedArguments writer(clock);
  writer.SetText("NextExe", "boot");
  writer.SetText("NextExe", "");
  EncodedArguments reader(clock);
  ASSERT_TRUE(reader.Decode(writer.Encode()));
  EXPECT_EQ(reader.Get("NextExe"), "");
  EXPECT_EQ(reader.GetCount(), 0u);
}

TEST(EncodedArgumentsTest, FrameAndCheckCharacter) {
  platform::ManualClock clock(kTick);
  std::string text = EncodeWith(clock, {{"a", "b"}});
  EXPECT_EQ(text.rfind("//**brix0003", 0), 0u);
  // The shortest possible frame: a 12-character prefix, one base64 group of 4, the check character
  // and the 4-character closing marker.
  ASSERT_GE(text.size(), 12u + 4 + 1 + 4);
  EXPECT_EQ(text.substr(text.size() - 4), "**//");
  uint32_t checkIndex = ((kTick & ea::PERIOD_MASK) >> ea::PERIOD_BITS) & 0xF;
  EXPECT_EQ(text[text.size() - 5], EncodedArguments::CheckCharacterFor(checkIndex));
  // What remains between the prefix and the check character must be whole base64 groups; here 24
  // padded bytes give 32 characters.
  EXPECT_EQ((text.size() - 12 - 5) % 4, 0u);
}

// Pins the exact text, since a change made alike in writer and reader would still pass the round
// trips.
TEST(EncodedArgumentsTest, KnownBodyForAFixedTick) {
  // Entries " T =305419896 /a =b" (19 bytes) padded to 24, enciphered under "12300000"; the body
  // was worked out with an independent Blowfish (halves byte-swapped), the check character is
  // index 3.
  platform::ManualClock clock(kTick);
  EXPECT_EQ(EncodeWith(clock, {{"a", "b"}}), "//**brix0003jtLWmkOo2_0hGv42j9OxZB5ajiVpUA26c**//");
}

TEST(EncodedArgumentsTest, PaddingAddsAWholeBlockToAnAlignedText) {
  // " T =1 /abc =de" is 14 bytes; " T =1 /abcd =de" 15; a 16-byte text gets 8 more zero bytes.
  platform::ManualClock clock(1);
  // Takes off the frame and turns characters into bytes, with '=' places counted as bytes. That is
  // why 16 real bytes, written as 24 characters, show as 18.
  auto bodyLength = [&](const std::string& key) {
    std::string text = EncodeWith(clock, {{key, "de"}});
    return (text.size() - 12 - 5) / 4 * 3;
  };
  EXPECT_EQ(bodyLength("abc"), 18u);    // 16 bytes → 18 after base64 padding
  EXPECT_EQ(bodyLength("abcde"), 24u);  // exactly 16 → 24
}

// The writer is in period 6 and the reader, 20 ms later, in period 7. The received check character
// belongs to index 6, so the reader steps back to the key "00600000"; the stamp is still fresh.
TEST(EncodedArgumentsTest, StepsBackOnePeriodAcrossABoundary) {
  uint32_t boundary = 7 * ea::PERIOD_MS;
  platform::ManualClock writerClock(boundary - 10);
  std::string text = EncodeWith(writerClock, {{"UserPath", "/x"}});
  platform::ManualClock readerClock(boundary + 10);
  EncodedArguments reader(readerClock);
  ASSERT_TRUE(reader.Decode(text));
  EXPECT_EQ(reader.Get("UserPath"), "/x");
  EXPECT_EQ(reader.GetCount(), 1u);
}

TEST(EncodedArgumentsTest, StaleAfterSixtyOneSeconds) {
  platform::ManualClock clock(kTick);
  std::string text = EncodeWith(clock, {{"ExecuteArg", "t"}});
  // One second past the limit but in the same period: the text decodes and Get still answers,
  // while GetCount reports 0.
  clock.AdvanceMs(61000);
  EncodedArguments reader(clock);
  ASSERT_TRUE(reader.Decode(text));
  EXPECT_FALSE(reader.IsFresh());
  EXPECT_EQ(reader.GetCount(), 0u);
  EXPECT_EQ(reader.Get("ExecuteArg"), "t");

  // A stamp later than the reader's tick count (another boot) is not fresh either.
  platform::ManualClock earlier(kTick - 5);
  EncodedArguments early(earlier);
  ASSERT_TRUE(early.Decode(text));
  EXPECT_FALSE(early.IsFresh());
}

// The cases fail at different steps: length, tag, version, an empty body, a length that is not
// whole blocks, and the deciphered content.
TEST(EncodedArgumentsTest, MalformedTextsAreRefusedWithAnEmptyMap) {
  platform::ManualClock clock(kTick);
  std::string good = EncodeWith(clock, {{"a", "b"}});
  // Cuts off the 12-character prefix and the last 5 characters, the check character and closing
  // marker, so the cases can reassemble the parts.
  std::string body = good.substr(12, good.size() - 12 - 5);
  struct Case {
    const char* name;
    std::string text;
    uint32_t readerTick;
  } cases[] = {
      {"empty", "", kTick},
      {"eight characters", "//**brix", kTick},
      {"no tag", "//**xxxx0003" + body + good.substr(good.size() - 5), kTick},
      {"version 2", "//**brix0002" + body + good.substr(good.size() - 5), kTick},
      {"version with a letter", "//**brix00a3" + body + good.substr(good.size() - 5), kTick},
      {"closing marker first", "**//brix0003" + body, kTick},
      {"no body", "//**brix0003X**//", kTick},
      {"body cut by four characters",
       good.substr(0, 12) + body.substr(4) + good.substr(good.size() - 5), kTick},
      {"garbage body",
       "//**brix0003AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA" + good.substr(good.size() - 5), kTick},
      {"wrong key two periods on", good, kTick + 2 * ea::PERIOD_MS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ManualClock readerClock(c.readerTick);
    EncodedArguments reader(readerClock);
    // An entry set beforehand shows that a refused text also clears what the object held.
    reader.SetRaw("stale", "entry");
    EXPECT_FALSE(reader.Decode(c.text));
    EXPECT_EQ(reader.Get("a"), "");
    EXPECT_EQ(reader.Get("stale"), "");
    EXPECT_EQ(reader.GetCount(), 0u);
  }
}

TEST(EncodedArgumentsTest, ParserReadsTheTwoCharacterTokens) {
  platform::ManualClock clock(kTick);
  EncodedArguments args(clock);
  // Covers a blank in a key and in a value, an entry with an empty value, which is removed, and a
  // single blank at the end, which closes the last entry.
  args.Parse(" T =100 /a  b =c  d /e =f /gone = /h =i ");
  EXPECT_EQ(args.GetStamp(), "100");
  std::string key, value;
  ASSERT_TRUE(args.GetEntry(0, key, value));
  EXPECT_EQ(key, "a  b");
  EXPECT_EQ(value, "c d");
  EXPECT_EQ(args.Get("a b"), "c d");
  EXPECT_EQ(args.Get("e"), "f");
  EXPECT_EQ(args.Get("gone"), "");
  EXPECT_EQ(args.Get("h"), "i");
  // A last entry without a value is dropped without removing an earlier one.
  args.Parse("k =v /k =");
  EXPECT_EQ(args.Get("k"), "v");
}

TEST(EncodedArgumentsTest, GatheringTakesOnlyDoubleSlashArguments) {
  EXPECT_EQ(
      GatherEncodedArguments({"prog", "//**brix", "-issteam", "///", "//abc", "x//y", "**//"}),
      "//**brix//abc");
  const char* argv[] = {"prog", "//a1", nullptr, "//b2"};
  EXPECT_EQ(GatherEncodedArguments(4, argv), "//a1//b2");
  EXPECT_EQ(GatherEncodedArguments(0, nullptr), "");
  // The first element is taken as the program name and skipped even though it begins with "//".
  EXPECT_EQ(GatherEncodedArguments({"//not-the-program-name-only"}), "");
}

// A reader notices that it is one period ahead only if neighbouring check characters differ. The
// mask joins index 15 to index 0, which follow each other as the periods advance.
TEST(EncodedArgumentsTest, CheckCharactersOfNeighbouringPeriodsDiffer) {
  for (uint32_t index = 0; index < 16; ++index) {
    char c = EncodedArguments::CheckCharacterFor(index);
    EXPECT_NE(c, EncodedArguments::CheckCharacterFor((index + 1) & 0xF));
    EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                c == '-' || c == '_');
  }
  EXPECT_EQ(ParseDecimal(""), 0u);
  EXPECT_EQ(ParseDecimal("12a"), 0u);
  // 2^32, one more than 32 bits can hold.
  EXPECT_EQ(ParseDecimal("4294967296"), 4294967296u);
}

}  // namespace
}  // namespace orvyn::foundation
