#pragma once
// The server program's control channel: a client that cannot run the server itself (a Windows
// test under Wine) starts the program with --control and drives its server through one
// loopback connection, line by line. The program ends when that connection does.

#include <cstdint>
#include <string>

#include "tools/testserver/test_server.h"

namespace orvyn::tools {

// Connects to 127.0.0.1:`port` and serves its commands until the peer closes; the exit code.
int ServeControlChannel(TestServer& server, std::uint16_t port);

}  // namespace orvyn::tools
