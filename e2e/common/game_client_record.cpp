/*
 * Turns the text a game client leaves on the disk into values and events, waits for that text to
 * appear, and checks the arguments in it. WaitForGameClientRecord reads the file afresh at each
 * poll and hands it to ParseGameClientRecord, which gives nothing until the start lines are there.
 * ExpectTheGameArguments then works on the parsed values alone.
 */
#include "e2e/common/game_client_record.h"

#include <gtest/gtest.h>

#include "e2e/common/demo_data.h"
#include "e2e/common/seldom_check.h"
#include "testsupport/wait_until.h"
#include "updater/harness/updater_run.h"

namespace orvyn::e2e {

// Drops one '\r' at the end of a line and adds no empty line after a final newline: "a\r\n\nb\n"
// gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

std::optional<GameClientRecord> ParseGameClientRecord(const std::string& text) {
  // The start lines are written whole (renamed into place); events follow one by one.
  if (text.find("valid=") == std::string::npos)
    return std::nullopt;
  GameClientRecord record;
  for (const std::string& line : Lines(text)) {
    // Split at the first '=', so a value may hold more of them. A repeated key keeps its last
    // value, while repeated events are all kept, in order.
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
      continue;
    if (line.compare(0, equals, "event") == 0)
      record.events.push_back(line.substr(equals + 1));
    else
      record.values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return record;
}

std::optional<GameClientRecord> WaitForGameClientRecord(const std::string& path,
                                                        std::chrono::milliseconds bound,
                                                        std::chrono::milliseconds interval,
                                                        const std::function<bool()>& chainEnded) {
  std::optional<GameClientRecord> record;
  bool ended = false;
  SeldomCheck chainEndedSeldom(chainEnded, std::chrono::milliseconds(100));
  testsupport::WaitUntil(
      [&] {
        record = ParseGameClientRecord(updater::harness::UpdaterSandbox::ReadFile(path));
        if (record)
          return true;
        // A chain that ended without a game has nothing more to wait for. The record is read
        // once more after the end: the client may have written it as the chain ended.
        if (ended)
          return true;
        ended = chainEndedSeldom();
        return false;
      },
      bound, interval);
  // Empty when the bound passed or the chain ended without a whole record.
  return record;
}

void ExpectTheGameArguments(const GameClientRecord& record,
                            const std::map<std::string, std::string>& more) {
  std::map<std::string, std::string> expected = {
      {"program", "game"},
      {"valid", "1"},
      {"arg.DEV.UseArcPack", "1"},
      {"arg.DEV.DataPathType", "1"},
      {"arg.DEV.MaxEntitledExpansionID", "1"},  // the demo account "player"
      {"arg.SYS.Region", "3"},
      {"arg.ver", GAME_VERSION},
      {"arg.resetConfig", "0"},
  };
  // insert leaves keys that are already there, so `more` can add expectations but not replace one
  // from the list above.
  expected.insert(more.begin(), more.end());
  // A missing key is reported as "(none)", where at() alone would throw.
  for (const auto& [key, value] : expected)
    EXPECT_EQ(record.values.count(key) ? record.values.at(key) : "(none)", value) << key;
  EXPECT_EQ(record.values.count("arg.IsSteam"), 0u);
  EXPECT_EQ(record.values.count("arg.CallerWindow"), 0u);
  // Returns here when the key is missing, since at() below would throw. rfind from position 0
  // matches only at the start of the value.
  ASSERT_EQ(record.values.count("arg.DEV.TestSID"), 1u);
  EXPECT_EQ(record.values.at("arg.DEV.TestSID").rfind("sha1:", 0), 0u);
}

}  // namespace orvyn::e2e
