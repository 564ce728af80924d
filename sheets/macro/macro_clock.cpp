/*
 * Holds one shared snapshot of local time: SetMacroTime converts and stores it, and GetMacroClock
 * copies it into a plain struct. The snapshot does not advance by itself, so its age depends on
 * the last successful SetMacroTime call. GetUnixTimeMs stands apart and reads the system clock
 * directly on each call.
 */
#include "sheets/macro/macro_clock.h"

#include <atomic>
#include <chrono>
#include <ctime>

#include "platform/core/local_time.h"

namespace orvyn::sheets {
namespace {

// Each field is its own atomic so that a reader on another thread never races the writer; a
// reader may see a mix of two settings, which the clock bytes tolerate (each reads one field).
struct SharedClock {
  std::atomic<int> second{0};
  std::atomic<int> minute{0};
  std::atomic<int> hour{0};
  std::atomic<int> dayOfMonth{0};
  std::atomic<int> month{0};
  std::atomic<int> yearsSince1900{0};
  std::atomic<int> weekday{0};
  std::atomic<int> dayOfYear{0};
  std::atomic<int> daylight{0};
};

// A function-local static is built on first use, and the language makes that first construction
// safe across threads.
SharedClock& Clock() noexcept {
  static SharedClock clock;
  return clock;
}

}  // namespace

// Relaxed loads are enough because no other data is published through these fields.
MacroClockTime GetMacroClock() noexcept {
  const SharedClock& clock = Clock();
  MacroClockTime time;
  time.second = clock.second.load(std::memory_order_relaxed);
  time.minute = clock.minute.load(std::memory_order_relaxed);
  time.hour = clock.hour.load(std::memory_order_relaxed);
  time.dayOfMonth = clock.dayOfMonth.load(std::memory_order_relaxed);
  time.month = clock.month.load(std::memory_order_relaxed);
  time.yearsSince1900 = clock.yearsSince1900.load(std::memory_order_relaxed);
  time.weekday = clock.weekday.load(std::memory_order_relaxed);
  time.dayOfYear = clock.dayOfYear.load(std::memory_order_relaxed);
  time.daylight = clock.daylight.load(std::memory_order_relaxed);
  return time;
}

bool SetMacroTime(int64_t seconds) noexcept {
  if (seconds < 0) {
    return false;
  }
  // Because 0 selects the current time, the earliest moment that can be set explicitly is 1.
  const int64_t when = seconds == 0 ? static_cast<int64_t>(std::time(nullptr)) : seconds;
  std::tm local{};
  // Converting into a local tm first means a failure returns before the first store.
  if (!platform::ToLocalTime(when, local)) {
    return false;
  }
  SharedClock& clock = Clock();
  clock.second.store(local.tm_sec, std::memory_order_relaxed);
  clock.minute.store(local.tm_min, std::memory_order_relaxed);
  clock.hour.store(local.tm_hour, std::memory_order_relaxed);
  clock.dayOfMonth.store(local.tm_mday, std::memory_order_relaxed);
  clock.month.store(local.tm_mon, std::memory_order_relaxed);
  // tm_year already counts from 1900, so 2024 is stored as 124.
  clock.yearsSince1900.store(local.tm_year, std::memory_order_relaxed);
  clock.weekday.store(local.tm_wday, std::memory_order_relaxed);
  clock.dayOfYear.store(local.tm_yday, std::memory_order_relaxed);
  clock.daylight.store(local.tm_isdst, std::memory_order_relaxed);
  return true;
}

uint64_t GetUnixTimeMs() noexcept {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace orvyn::sheets
