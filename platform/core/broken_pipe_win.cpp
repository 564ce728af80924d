#include "platform/core/broken_pipe.h"

namespace orvyn::platform {

// Windows has no such signal: a send on a connection the peer closed fails with a Winsock error,
// which its caller reports.
void IgnoreBrokenPipeSignal() {}

}  // namespace orvyn::platform
