/*
 * Looks at the current SIGPIPE action first and installs SIG_IGN only over the default, so a
 * handler set elsewhere stays in place.
 */
#include "platform/core/broken_pipe.h"

#include <signal.h>

namespace orvyn::platform {

void IgnoreBrokenPipeSignal() {
  struct sigaction current {};
  if (::sigaction(SIGPIPE, nullptr, &current) != 0)
    return;
  if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL)
    return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace orvyn::platform
