/*
 * Asks Windows for its shortest timer period on construction and gives back the same period on
 * destruction; m_periodMs links the two calls.
 */
#include "platform/core/timer_resolution.h"

#include "platform/core/system_call_log.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <mmsystem.h>

namespace orvyn::platform {

TimerResolution::TimerResolution() {
  TIMECAPS caps{};
  if (::timeGetDevCaps(&caps, sizeof caps) != TIMERR_NOERROR || caps.wPeriodMin == 0)
    return;
  if (::timeBeginPeriod(caps.wPeriodMin) != TIMERR_NOERROR)
    return;
  // Set only once the request has succeeded, so 0 tells the destructor there is nothing to end.
  m_periodMs = caps.wPeriodMin;
  NoteSystemCall("timeBeginPeriod", {m_periodMs});
}

TimerResolution::~TimerResolution() {
  if (m_periodMs == 0)
    return;
  ::timeEndPeriod(m_periodMs);
  NoteSystemCall("timeEndPeriod", {m_periodMs});
}

}  // namespace orvyn::platform
