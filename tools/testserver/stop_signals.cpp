/*
 * Blocks the stop signals, so that they stay pending until a timed wait takes them.
 */
#include "tools/testserver/stop_signals.h"

#include <ctime>

namespace orvyn::tools {

StopSignals::StopSignals() {
  sigemptyset(&m_signals);
  sigaddset(&m_signals, SIGINT);
  sigaddset(&m_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &m_signals, nullptr);
}

void StopSignals::Wait(const std::function<void()>& poll) const {
  const timespec pause{0, 200 * 1000 * 1000};
  // A timeout returns -1 and leads to poll; a signal returns its number.
  while (sigtimedwait(&m_signals, nullptr, &pause) < 0)
    poll();
}

}  // namespace orvyn::tools
