#pragma once
// A port of 127.0.0.1 that refuses connections: bound by a socket that never listens, so no test
// running beside the one that holds it can take it meanwhile. Header-only: its users link the
// platform's sockets.
#include <cstdint>
#include <string>

#include "platform/sockets/socket_address.h"
#include "platform/sockets/system_socket_api.h"

namespace orvyn::testsupport {

class RefusingPort {
 public:
  RefusingPort() : m_handle(m_api.Open(0)) {
    m_api.Bind(m_handle, platform::SocketAddress::FromHostOrder(0x7F000001, 0));
    platform::SocketAddress local;
    m_api.GetSockName(m_handle, &local);
    m_port = local.PortHostOrder();
  }
  ~RefusingPort() { m_api.Close(m_handle); }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  std::uint16_t Port() const { return m_port; }

 private:
  platform::SystemSocketApi m_api;
  platform::SocketHandle m_handle;
  std::uint16_t m_port = 0;
};

}  // namespace orvyn::testsupport
