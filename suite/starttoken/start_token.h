#pragma once
// The start token that the boot program hands the launcher as ExecuteArg, and the launcher's test
// of it. Both programs must agree on the handshake constant, so it lives here alone. The token only
// shows that the launcher was started by the boot program a moment ago; it is no secret.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace orvyn::suite {

// 24 bits, mixed into the token by XOR.
inline constexpr int32_t START_TOKEN_HANDSHAKE = 0x5A3C96;

// "%02d%02d%02d%02d" of the month (1-12), day, hour and minute.
std::string FormatStartTokenText(const std::tm& localTime);
// The decimal value of the text, XOR the handshake constant. A text that is not a decimal number
// that fits in 31 bits gives 0, which no launcher accepts.
int32_t EncodeStartToken(std::string_view tokenText);
// The token for a moment of local time.
int32_t MakeStartToken(const std::tm& localTime);

// The launcher's test: the token is not 0, the local time could be read, and the launcher's minute
// minus the token's is 0 or 1, counted across hour, day and year boundaries (the token's year is
// the one that puts it at or before now). A token from a later minute or from longer ago fails.
bool CheckStartToken(int32_t token, const std::tm* localTime);

// The local time now; nothing when it cannot be read.
std::optional<std::tm> LocalTimeNow();

}  // namespace orvyn::suite
