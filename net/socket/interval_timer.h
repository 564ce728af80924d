#pragma once

#include <cstdint>

#include "net/socket/transport_time_stamp.h"

namespace orvyn::net {

// A timer checked by polling: stopped, waiting for its first interval, or periodic.
struct IntervalTimer {
  static constexpr int STOPPED = 0;
  static constexpr int FIRST = 1;
  static constexpr int PERIODIC = 2;

  TimeStamp stamp;
  int state = STOPPED;
  std::uint32_t firstInterval = 0;
  std::uint32_t period = 0;

  void Start(std::uint32_t first, std::uint32_t periodMs) {
    firstInterval = first;
    period = periodMs;
    state = FIRST;
    stamp.Start();
  }
  void Stop() { state = STOPPED; }
  void Restamp() { stamp.Start(); }
  bool Running() const { return state != STOPPED; }
  // True when the timer fires now.
  bool Check() {
    if (state == FIRST) {
      if (stamp.ElapsedMs() < firstInterval)
        return false;
      if (period != 0) {
        stamp.Start();
        state = PERIODIC;
      } else {
        state = STOPPED;
      }
      return true;
    }
    if (state == PERIODIC && stamp.ElapsedMs() >= period) {
      stamp.Start();
      return true;
    }
    return false;
  }
};

}  // namespace orvyn::net
