#pragma once
// How the loopback server programs run until they are told to stop: SIGINT and SIGTERM are
// blocked from construction on (in the constructing thread and every thread it starts later) and
// taken synchronously by Wait.

#include <signal.h>

#include <functional>

namespace orvyn::tools {

class StopSignals {
 public:
  // Construct before any server thread starts, so none of them takes the signals.
  StopSignals();
  // Calls `poll` every 200 ms until SIGINT or SIGTERM arrives.
  void Wait(const std::function<void()>& poll) const;

 private:
  sigset_t m_signals;
};

}  // namespace orvyn::tools
