#pragma once
// The process-wide broken-down local time read by the clock bytes of macro expressions.
#include <cstdint>

namespace orvyn::sheets {

struct MacroClockTime {
  int second = 0;
  int minute = 0;
  int hour = 0;
  int dayOfMonth = 0;
  int month = 0;  // 0-11
  int yearsSince1900 = 0;
  int weekday = 0;  // 0 = Sunday
  int dayOfYear = 0;
  int daylight = 0;
};

// All zero until SetMacroTime has run.
MacroClockTime GetMacroClock() noexcept;

// Seconds since 1970 (0 = now), converted to local time in the system time zone and stored.
// A time the conversion rejects leaves the clock unchanged and gives false.
bool SetMacroTime(int64_t seconds) noexcept;

// Current UTC time in milliseconds since 1970-01-01 00:00:00.
uint64_t GetUnixTimeMs() noexcept;

}  // namespace orvyn::sheets
