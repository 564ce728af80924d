#pragma once
// The game client's record: the key=value lines it writes whole at its start and the events it
// adds one by one.
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvyn::e2e {

struct GameClientRecord {
  std::map<std::string, std::string> values;
  std::vector<std::string> events;
};

// The text's lines, without their line ends ("\n" or "\r\n").
std::vector<std::string> Lines(const std::string& text);

// The record once its start lines are there; none before.
std::optional<GameClientRecord> ParseGameClientRecord(const std::string& text);

// The record at the path once a game client has written it whole, within the bound; none when
// the chain ended without one (chainEnded, asked between reads, says so).
std::optional<GameClientRecord> WaitForGameClientRecord(const std::string& path,
                                                        std::chrono::milliseconds bound,
                                                        std::chrono::milliseconds interval,
                                                        const std::function<bool()>& chainEnded);

// The client started from game/ with the game start's arguments: the ones every system gives and
// `more`, those the system's own start adds.
void ExpectTheGameArguments(const GameClientRecord& record,
                            const std::map<std::string, std::string>& more);

}  // namespace orvyn::e2e
