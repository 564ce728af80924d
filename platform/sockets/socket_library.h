#pragma once
// Windows Sockets' own start and end. The system counts them: sockets work while any start is
// not yet matched by an end. Linux sockets need neither, and both do nothing there.
#include <cstdint>

namespace orvyn::platform {

// Asks for the version (major number in the low byte, minor in the high byte); the system's
// answer, 0 when started.
int StartSocketLibrary(uint16_t version);
// Ends one start; the system's answer, 0 when it matched one.
int StopSocketLibrary();

}  // namespace orvyn::platform
