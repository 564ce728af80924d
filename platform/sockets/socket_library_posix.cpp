/*
 * Reports success for both calls, since sockets need no setup here.
 */
#include "platform/sockets/socket_library.h"

namespace orvyn::platform {

int StartSocketLibrary(uint16_t /*version*/) {
  return 0;
}

int StopSocketLibrary() {
  return 0;
}

}  // namespace orvyn::platform
