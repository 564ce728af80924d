#include "suite/starttoken/start_token.h"

#include <cstdio>

namespace orvyn::suite {

std::string FormatStartTokenText(const std::tm& localTime) {
  char text[64];
  std::snprintf(text, sizeof text, "%02d%02d%02d%02d", localTime.tm_mon + 1, localTime.tm_mday,
                localTime.tm_hour, localTime.tm_min);
  return text;
}

int32_t EncodeStartToken(std::string_view tokenText) {
  if (tokenText.empty())
    return 0;
  int64_t value = 0;
  for (char c : tokenText) {
    if (c < '0' || c > '9')
      return 0;
    value = value * 10 + (c - '0');
    if (value > INT32_MAX)
      return 0;
  }
  return static_cast<int32_t>(value) ^ START_TOKEN_HANDSHAKE;
}

int32_t MakeStartToken(const std::tm& localTime) {
  return EncodeStartToken(FormatStartTokenText(localTime));
}

bool CheckStartToken(int32_t token, const std::tm* localTime) {
  if (token == 0 || localTime == nullptr)
    return false;
  const int32_t now = MakeStartToken(*localTime) ^ START_TOKEN_HANDSHAKE;
  const int32_t given = token ^ START_TOKEN_HANDSHAKE;
  // Wrapping subtraction, as the two 32-bit numbers were compared.
  const int32_t difference =
      static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(given));
  return difference < 2;
}

std::optional<std::tm> LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1))
    return std::nullopt;
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr)
    return std::nullopt;
  return local;
}

}  // namespace orvyn::suite
