#include "platform/sockets/socket_library.h"

#include <winsock2.h>

#include "platform/core/system_call_log.h"

namespace orvyn::platform {

// The version asked for shows nowhere else: it is noted for tests.
int StartSocketLibrary(uint16_t version) {
  NoteSystemCall("WSAStartup", {version});
  WSADATA data{};
  return ::WSAStartup(version, &data);
}

int StopSocketLibrary() {
  NoteSystemCall("WSACleanup", {});
  return ::WSACleanup() == 0 ? 0 : ::WSAGetLastError();
}

}  // namespace orvyn::platform
