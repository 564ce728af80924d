#include "suite/starttoken/start_token.h"

#include <cstdio>

#include "platform/core/local_time.h"

namespace orvyn::suite {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

int64_t MinutesOf(int year, int month, int day, int hour, int minute) {
  return (DaysFromCivil(year, month, day) * 24 + hour) * 60 + minute;
}

bool IsValidDate(int year, int month, int day) {
  static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1)
    return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= lengths[month - 1] + (month == 2 && leap ? 1 : 0);
}

}  // namespace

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
  const int32_t number = token ^ START_TOKEN_HANDSHAKE;
  if (number < 0)
    return false;
  const int minute = number % 100;
  const int hour = number / 100 % 100;
  const int day = number / 10000 % 100;
  const int month = number / 1000000;
  if (minute > 59 || hour > 23)
    return false;
  const int nowYear = localTime->tm_year + 1900;
  const int64_t now = MinutesOf(nowYear, localTime->tm_mon + 1, localTime->tm_mday,
                                localTime->tm_hour, localTime->tm_min);
  // The token carries no year: it is the launcher's, or the one before for a token from the last
  // minute of a year read in the first one of the next. Times are compared, not the numbers, so
  // a token from 10:59 passes at 11:00 and one from a later minute never does.
  for (int year : {nowYear, nowYear - 1}) {
    if (!IsValidDate(year, month, day))
      continue;
    const int64_t difference = now - MinutesOf(year, month, day, hour, minute);
    if (difference == 0 || difference == 1)
      return true;
  }
  return false;
}

std::optional<std::tm> LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1))
    return std::nullopt;
  std::tm local{};
  if (!platform::ToLocalTime(now, local))
    return std::nullopt;
  return local;
}

}  // namespace orvyn::suite
