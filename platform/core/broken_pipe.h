#pragma once
// A write to a connection that the peer has closed raises SIGPIPE, and the signal's default ends
// the process. OpenSSL writes to a socket with plain write(), and libcurl is told to leave signals
// alone (CURLOPT_NOSIGNAL), so whatever starts HTTP work or a server makes sure the process
// ignores the signal; such a write then fails with EPIPE, which its caller reports. Windows has no
// such signal, and the call does nothing there.

namespace orvyn::platform {

// Ignores SIGPIPE unless the program has given it a handler of its own. Cheap enough to call at
// every start; thread-safe.
void IgnoreBrokenPipeSignal();

}  // namespace orvyn::platform
