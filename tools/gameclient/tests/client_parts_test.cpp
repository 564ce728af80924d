// The client's checks and records without starting it: the argument rules of both starts, the
// shortened session id, the script and the link records' layouts.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/args/encoded_arguments.h"
#include "platform/core/clock.h"
#include "testsupport/utf8_path.h"
#include "tools/gameclient/client_arguments.h"
#include "tools/gameclient/client_script.h"
#include "tools/gameclient/link_records.h"

namespace orvyn::tools {
namespace {

// Time stands still until a test changes m_ticks, which is public for that purpose. Both counters
// come from the same field, so they agree: one tick is 1,000 microseconds, a millisecond.
class FixedClock : public platform::Clock {
 public:
  uint32_t TickCount() const override { return m_ticks; }
  // The cast comes before the multiplication because 5,000,000 * 1000 does not fit in 32 bits.
  uint64_t MicrosecondCounter() const override { return static_cast<uint64_t>(m_ticks) * 1000; }
  uint32_t m_ticks = 5'000'000;
};

// One start to check: the changes are laid over the keys of a normal start, and the problem must
// match the check's message in full.
struct ArgumentCase {
  const char* name;
  ClientMode mode;
  std::vector<std::pair<std::string, std::string>> changes;  // "" removes the key
  const char* problem;                                       // "" when valid
};

// A folder that exists and is absolute, as the UserPath rule wants; the cases with a missing and a
// relative folder show the refusals.
std::string UserFolder() {
  return testsupport::Utf8Text(std::filesystem::temp_directory_path());
}

// The keys the launcher sends on the start of this mode.
foundation::EncodedArguments Launched(
    const FixedClock& clock, ClientMode mode,
    const std::vector<std::pair<std::string, std::string>>& changes) {
  foundation::EncodedArguments arguments(clock);
  arguments.SetNumber("DEV.UseArcPack", 1);
  arguments.SetNumber("DEV.DataPathType", 1);
  arguments.SetNumber("DEV.MaxEntitledExpansionID", 1);
  arguments.SetNumber("SYS.Region", 3);
  arguments.SetNumber("language", 1);
  arguments.SetText("ver", "2025.12.01.0000.0000");
  arguments.SetText("DEV.TestSID", "u1x4242");
  arguments.SetNumber("resetConfig", 0);
  arguments.SetText("UserPath", UserFolder());
  // Only the trial start carries this key. The number is compared again after decoding, so change
  // both together.
  if (mode == ClientMode::Trial)
    arguments.SetNumber("CallerWindow", 123456);
  // Applied last, so a change replaces the value set above, adds a new key or, with an empty text,
  // takes the key away.
  for (const auto& [key, value] : changes)
    arguments.SetText(key, value);
  return arguments;
}

TEST(ClientArgumentsTest, EachStartTakesExactlyItsKeys) {
  // Each case changes at most one key of a valid start, so an expected problem has a single cause.
  // The same key can be right for one mode and wrong for the other, as with IsSteam and
  // CallerWindow.
  const ArgumentCase cases[] = {
      {"game", ClientMode::Game, {}, ""},
      {"trial", ClientMode::Trial, {}, ""},
      {"steam game", ClientMode::Game, {{"IsSteam", "1"}}, ""},
      {"no session", ClientMode::Game, {{"DEV.TestSID", ""}}, ""},
      {"steam trial",
       ClientMode::Trial,
       {{"IsSteam", "1"}},
       "IsSteam does not belong to this start"},
      {"caller on game",
       ClientMode::Game,
       {{"CallerWindow", "77"}},
       "CallerWindow does not belong to this start"},
      {"no caller", ClientMode::Trial, {{"CallerWindow", ""}}, "missing CallerWindow"},
      {"caller zero", ClientMode::Trial, {{"CallerWindow", "0"}}, "malformed CallerWindow"},
      {"no version", ClientMode::Game, {{"ver", ""}}, "missing ver"},
      {"odd version", ClientMode::Game, {{"ver", "2025.12.01;rm"}}, "malformed ver"},
      {"language 4", ClientMode::Game, {{"language", "4"}}, "malformed language"},
      {"expansion 256",
       ClientMode::Game,
       {{"DEV.MaxEntitledExpansionID", "256"}},
       "malformed DEV.MaxEntitledExpansionID"},
      {"arcpack off", ClientMode::Game, {{"DEV.UseArcPack", "0"}}, "malformed DEV.UseArcPack"},
      {"reset 2", ClientMode::Game, {{"resetConfig", "2"}}, "malformed resetConfig"},
      {"session blank", ClientMode::Game, {{"DEV.TestSID", "a b"}}, "malformed DEV.TestSID"},
      {"user path missing",
       ClientMode::Game,
       {{"UserPath", "/nonexistent/halcyon"}},
       "malformed UserPath"},
      {"user path relative", ClientMode::Game, {{"UserPath", "My Games"}}, "malformed UserPath"},
      {"unknown key", ClientMode::Game, {{"DEV.Cheat", "1"}}, "unexpected key DEV.Cheat"},
  };
  FixedClock clock;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The arguments take the whole way, encoded and decoded again under the same clock reading, so
    // age plays no part in these results.
    auto sent = Launched(clock, c.mode, c.changes);
    const std::string text = sent.Encode();
    foundation::EncodedArguments received(clock);
    const bool decoded = received.Decode(text);
    const ArgumentCheck check = CheckClientArguments(received, decoded, c.mode);
    EXPECT_EQ(check.problem, c.problem);
    EXPECT_EQ(check.valid, std::string(c.problem).empty());
    // Refused starts and game starts are left out: the caller's window is checked only where the
    // key was sent and accepted.
    if (check.valid && c.mode == ClientMode::Trial) {
      EXPECT_EQ(check.callerWindow, 123456u);
    }
  }
}

TEST(ClientArgumentsTest, StaleAndUndecodableArgumentsAreRefused) {
  FixedClock clock;
  const std::string text = Launched(clock, ClientMode::Game, {}).Encode();
  // Moves the clock 61 seconds past the encoding. The expected message then differs from that of
  // undecodable text, so the two refusals stay distinguishable.
  clock.m_ticks += 61'000;
  foundation::EncodedArguments late(clock);
  const bool decoded = late.Decode(text);
  EXPECT_EQ(CheckClientArguments(late, decoded, ClientMode::Game).problem,
            "the arguments are stale");
  foundation::EncodedArguments garbage(clock);
  EXPECT_EQ(
      CheckClientArguments(garbage, garbage.Decode("//**brix0003nonsense**//"), ClientMode::Game)
          .problem,
      "the arguments cannot be decoded");
}

// The number in brackets is the full length. Of 24 characters four are shown, of 7 only one and of
// 3 none, so a short id does not give away most of itself; an empty id gives an empty text,
// without a count.
TEST(ClientArgumentsTest, TheSessionIdIsShownOnlyShortened) {
  EXPECT_EQ(ShortenedSessionId("F5jWjBViMlliZrTqJo7vdQ4t"), "F5jW… (24)");
  EXPECT_EQ(ShortenedSessionId("u1x4242"), "u… (7)");
  EXPECT_EQ(ShortenedSessionId("abc"), "… (3)");
  EXPECT_EQ(ShortenedSessionId(""), "");
}

// Steps are separated by commas; values follow the action after colons, and an optional delay in
// milliseconds follows "@". The script mixes steps with and without a delay.
TEST(ClientScriptTest, StepsAndTheirDelays) {
  const auto steps =
      ParseClientScript("ready@1500,errors:11006:30412,silent@10,failed,end@0,heard:27@5");
  // The assertions stop the test here, before a missing result or a short list is indexed below.
  ASSERT_TRUE(steps.has_value());
  ASSERT_EQ(steps->size(), 6u);
  EXPECT_EQ((*steps)[0].action, ScriptAction::Ready);
  EXPECT_EQ((*steps)[0].delayMs, 1500u);
  EXPECT_EQ((*steps)[1].action, ScriptAction::Errors);
  EXPECT_EQ((*steps)[1].codes, (std::vector<uint32_t>{11006, 30412}));
  EXPECT_EQ((*steps)[2].action, ScriptAction::Silent);
  EXPECT_EQ((*steps)[3].action, ScriptAction::Failed);
  EXPECT_EQ((*steps)[4].action, ScriptAction::End);
  EXPECT_EQ((*steps)[5].action, ScriptAction::Heard);
  EXPECT_EQ((*steps)[5].heardType, 27u);
  EXPECT_EQ((*steps)[5].delayMs, 5u);
  // An empty script is valid and has no steps, unlike the empty step within "ready,,end" below.
  EXPECT_TRUE(ParseClientScript("")->empty());
  // Builds 33 codes, one more than the 32 an error record can hold.
  std::string tooMany = "errors";
  for (int i = 0; i < 33; ++i)
    tooMany += ":1";
  // Each text has one flaw, several just past a limit: 600001 as a delay, and 4294967296, which is
  // 2^32 and so one more than a 32-bit type can hold.
  for (const std::string& bad : std::vector<std::string>{
           "ready@", "ready@x", "dance", "end@600001", "errors:", "errors:1:", "ready,,end",
           "heard:", "heard:x", "heard:4294967296", tooMany}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseClientScript(bad).has_value());
  }
}

// Stores each unit low byte first, so U+30A2 becomes A2 30. It writes no closing zero and does not
// check the bounds: the caller passes a zeroed record large enough for the text.
void PutText(std::vector<uint8_t>& record, std::size_t offset, const std::u16string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    record[offset + 2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
    record[offset + 2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
}

TEST(LinkRecordsTest, NoticesAreReadAtTheirOffsetsAndSizesAreExact) {
  std::vector<uint8_t> download(link::NOTICE_A_SIZE, 0);
  const float progress = 42.5f;
  std::memcpy(download.data(), &progress, 4);
  // The offsets are written out rather than computed, so a changed slot size in the reader shows
  // up here. They lie 256 bytes apart: 4, 260, 516, 772.
  PutText(download, 4, u"Downloading orvyn - 2025.12.10");
  PutText(download, 260, u"Time Remaining: 3 min");
  PutText(download, 516, u"10 MB / 20 MB");
  PutText(download, 772, u"1.5 MB/s");
  const auto a = link::ReadProgressNotice(link::DOWNLOAD_PROGRESS, download);
  ASSERT_TRUE(a.has_value());
  EXPECT_FLOAT_EQ(a->progress, 42.5f);
  EXPECT_EQ(a->title, "Downloading orvyn - 2025.12.10");
  EXPECT_EQ(a->time, "Time Remaining: 3 min");
  EXPECT_EQ(a->size, "10 MB / 20 MB");
  EXPECT_EQ(a->speed, "1.5 MB/s");

  std::vector<uint8_t> install(link::NOTICE_B_SIZE, 0);
  // A title that fills its whole slot ends at the slot, not in the next text.
  PutText(install, 4, std::u16string(128, u'x'));
  // Follows the full title directly, with no zero between them: 128 characters fill bytes 4 to
  // 259. The character also needs three bytes in UTF-8, which covers that branch of the
  // conversion.
  PutText(install, 260, u"ア");
  const auto b = link::ReadProgressNotice(link::INSTALL_STARTED, install);
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->title, std::string(128, 'x'));
  EXPECT_EQ(b->time, "ア");

  std::vector<uint8_t> box(link::NOTICE_BOX_SIZE, 0);
  PutText(box, 0, u"ORVYN Launcher Error");
  PutText(box, 512, u"Unable to update patch files.");
  const auto c = link::ReadBoxNotice(box);
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->caption, "ORVYN Launcher Error");
  EXPECT_EQ(c->text, "Unable to update patch files.");

  // The first two records have the other kind's length. The third has the right length for
  // MAY_PLAY, but that type holds no progress; the last is too short for a box.
  EXPECT_FALSE(link::ReadProgressNotice(link::DOWNLOAD_PROGRESS, install).has_value());
  EXPECT_FALSE(link::ReadProgressNotice(link::INSTALL_PROGRESS, download).has_value());
  EXPECT_FALSE(link::ReadProgressNotice(link::MAY_PLAY, box).has_value());
  EXPECT_FALSE(link::ReadBoxNotice(std::vector<uint8_t>(100)).has_value());

  const auto registration = link::RegisterRecord(0xABCDEF01u);
  ASSERT_EQ(registration.size(), 16u);
  // Starts at 1 so that the zero expected below must come from the record.
  uint64_t reserved = 1;
  uint64_t handle = 0;
  std::memcpy(&reserved, registration.data(), 8);
  std::memcpy(&handle, registration.data() + 8, 8);
  EXPECT_EQ(reserved, 0u);
  EXPECT_EQ(handle, 0xABCDEF01u);
  // Three codes of four bytes make 12; of 40 codes 32 are kept, which makes 128 bytes.
  EXPECT_EQ(link::ErrorCodesRecord({1, 2, 3}).size(), 12u);
  EXPECT_EQ(link::ErrorCodesRecord(std::vector<uint32_t>(40, 7)).size(), 4 * link::MAX_ERROR_CODES);
}

}  // namespace
}  // namespace orvyn::tools
