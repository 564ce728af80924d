/*
 * Window timers handed to the system, with the ids that were started kept in the window's record
 * so that KillTimer can tell which are the window's own.
 */
#include "platform/ui/timers.h"

#include "platform/core/time_scale.h"
#include "platform/ui/win32_api.h"
#include "platform/ui/window_records_win.h"

namespace orvyn::platform {

uint64_t SetTimer(WindowHandle window, uint64_t id, uint32_t periodMs) {
  auto record = detail::FindOwnWindowRecord(window);
  if (!record) {
    return 0;
  }
  const uint32_t period = periodMs == 0 ? 1 : ScaledWaitMs(periodMs);
  // The system restarts a timer set again with the same id.
  if (::SetTimer(record->hwnd, static_cast<UINT_PTR>(id), period, nullptr) == 0) {
    return 0;
  }
  record->timers.insert(id);
  return id;
}

bool KillTimer(WindowHandle window, uint64_t id) {
  auto record = detail::FindOwnWindowRecord(window);
  // An id that was not started here stops at this test and does not reach the system call.
  if (!record || record->timers.erase(id) == 0) {
    return false;
  }
  ::KillTimer(record->hwnd, static_cast<UINT_PTR>(id));
  return true;
}

}  // namespace orvyn::platform
