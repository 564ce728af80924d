#pragma once

namespace orvyn::platform {

// Starts Windows Sockets 2 for the process the first time it is called; later calls do nothing.
// It is never cleaned up: sockets may be used until the process ends, from any thread. (Windows
// builds only.)
void EnsureWinsockStarted();

}  // namespace orvyn::platform
