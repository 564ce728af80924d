/*
 * Packs a local minute into one number under an XOR and, on the receiving side, unpacks it and
 * measures its age in whole minutes. The age is the difference of two minute counts since 1970, so
 * the ends of hours, months and years need no cases of their own. Unpacked fields are
 * range-checked before they reach that count, which would turn an impossible date into a real one.
 */
#include "suite/startup/start_token.h"

#include <ctime>

namespace orvyn::suite {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  // The year is counted from March, which puts the leap day last: 1 March gives 0, and 29 February
  // gives 337 + 29 - 1 = 365.
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

int64_t MinutesOf(const LocalMinute& time) {
  return (DaysFromCivil(time.year, time.month, time.day) * 24 + time.hour) * 60 + time.minute;
}

bool IsLeap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool IsValidDate(int year, int month, int day) {
  static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1)
    return false;
  const int length = lengths[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
  return day <= length;
}

}  // namespace

std::optional<LocalMinute> ReadLocalMinute() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr)
    return std::nullopt;
  return LocalMinute{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min};
}

int32_t MakeStartToken(const LocalMinute& time) {
  const int32_t number = ((time.month * 100 + time.day) * 100 + time.hour) * 100 + time.minute;
  return number ^ START_TOKEN_HANDSHAKE;
}

bool CheckStartToken(int32_t token, const std::optional<LocalMinute>& now) {
  if (token == 0 || !now)
    return false;
  const int32_t number = token ^ START_TOKEN_HANDSHAKE;
  // A negative token stays negative under the XOR, and its remainders would be negative fields.
  if (number < 0)
    return false;
  LocalMinute made;
  made.minute = number % 100;
  made.hour = number / 100 % 100;
  made.day = number / 10000 % 100;
  made.month = number / 1000000;
  if (made.minute > 59 || made.hour > 23)
    return false;
  // The token carries no year: it is the launcher's, or the one before for a token from the last
  // minutes of a year read in the first ones of the next.
  for (int year : {now->year, now->year - 1}) {
    made.year = year;
    // Without this check 31 June would count as 1 July. 29 February passes only with a leap year.
    if (!IsValidDate(made.year, made.month, made.day))
      continue;
    // At 00:00 on 1 January 2026 the number 12312359 lies ahead when read as 2026 and is one
    // minute old when read as 2025.
    const int64_t difference = MinutesOf(*now) - MinutesOf(made);
    if (difference == 0 || difference == 1)
      return true;
  }
  return false;
}

}  // namespace orvyn::suite
