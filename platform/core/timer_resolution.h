#pragma once
// The system timer's resolution raised to the finest period the device offers, for as long as the
// holder lives: waits and sleeps of a few milliseconds (the paced page calls, the progress polls)
// then last about what they ask for rather than a whole default tick. Windows only; elsewhere the
// timer is already fine and the holder does nothing.
#include <cstdint>

namespace orvyn::platform {

class TimerResolution {
 public:
  TimerResolution();
  ~TimerResolution();
  TimerResolution(const TimerResolution&) = delete;
  TimerResolution& operator=(const TimerResolution&) = delete;

  // The period raised to, in milliseconds; 0 when nothing was changed.
  uint32_t PeriodMs() const { return m_periodMs; }

 private:
  uint32_t m_periodMs = 0;
};

}  // namespace orvyn::platform
