#pragma once

namespace orvyn::platform {

// Maps a POSIX errno value onto the Windows Sockets number the socket layer reports (POSIX
// builds only: Windows reports these numbers itself).
int WinsockErrorFromErrno(int errnoValue);

}  // namespace orvyn::platform
