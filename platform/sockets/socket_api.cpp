/*
 * Keeps the process-wide choice of socket implementation; an installed one is only borrowed and
 * must outlive its use.
 */
#include "platform/sockets/socket_api.h"

#include "platform/sockets/system_socket_api.h"

namespace orvyn::platform {

namespace {
SystemSocketApi g_systemApi;
SocketApi* g_currentApi = nullptr;
}  // namespace

SocketApi& CurrentSocketApi() {
  return g_currentApi != nullptr ? *g_currentApi : g_systemApi;
}

void SetSocketApi(SocketApi* api) {
  g_currentApi = api;
}

}  // namespace orvyn::platform
