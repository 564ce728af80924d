#pragma once
// The start token with which the boot program starts the launcher: the local month, day, hour and
// minute as the decimal number MMDDHHMM, combined by XOR with a handshake constant both programs
// share. The launcher takes a token made in its own minute or the minute before, counted across
// hour, day and year boundaries; a token from a later minute or from longer ago is refused.
#include <cstdint>
#include <optional>

namespace orvyn::suite {

inline constexpr int32_t START_TOKEN_HANDSHAKE = 0x5A3C96;  // 24 bits

// A local wall-clock time (no time zone arithmetic: both programs read the same clock).
struct LocalMinute {
  int year = 0;    // e.g. 2025
  int month = 0;   // 1-12
  int day = 0;     // 1-31
  int hour = 0;    // 0-23
  int minute = 0;  // 0-59
};

// The machine's local time now; none when it cannot be read.
std::optional<LocalMinute> ReadLocalMinute();

int32_t MakeStartToken(const LocalMinute& time);
// The token is not 0, the time could be read, and the launcher's minute minus the token's is 0 or
// 1 (the token's year is the one that puts it at or before the launcher's minute).
bool CheckStartToken(int32_t token, const std::optional<LocalMinute>& now);

}  // namespace orvyn::suite
