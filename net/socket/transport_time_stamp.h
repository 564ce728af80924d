#pragma once

#include <cstdint>

#include "platform/sockets/net_clock.h"

namespace orvyn::net {

// Three clock readings taken together; timer comparisons use the millisecond tick.
struct TimeStamp {
  std::int64_t seconds = 0;
  std::uint32_t tick = 0;
  std::uint64_t micros = 0;
  bool running = false;

  void Start() {
    platform::NetClock& c = platform::CurrentNetClock();
    seconds = c.Seconds();
    tick = c.TickMs();
    micros = c.Micros();
    running = true;
  }
  void Stop() { running = false; }
  std::uint32_t ElapsedMs() const { return platform::CurrentNetClock().TickMs() - tick; }
};

}  // namespace orvyn::net
