#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "net/socket/reliable_udp_packet.h"
#include "net/socket/socket.h"

namespace orvyn::net {

class ReliableUdpConnection;
class NetManager;

// The shared UDP socket of reliable-UDP connections on one local port: encodes their packets,
// decodes incoming datagrams and queues each on the connection its sender is routed to.
class ReliableUdpPort final : public Socket {
 public:
  // Creates the UDP socket, attaches it to the manager and binds it to any address and the port.
  ReliableUdpPort(int portNumber, NetManager* manager);
  ~ReliableUdpPort() override;

  // Result of the bind made at construction (0 or -1).
  int GetBindResult() const { return m_bindResult; }
  int GetPortNumber() const { return m_portNumber; }
  // The port actually bound (the system's choice for port number 0).
  std::uint16_t GetLocalPort();

  void AddConnection(const std::shared_ptr<ReliableUdpConnection>& connection);
  void Reroute(const std::shared_ptr<ReliableUdpConnection>& connection,
               const Endpoint& newEndpoint);
  // True when neither a listener nor a route is left.
  bool RemoveConnection(const ReliableUdpConnection* connection);
  bool IsRouted(const Endpoint& endpoint) const { return m_routes.count(endpoint.GetKey()) != 0; }
  std::shared_ptr<ReliableUdpConnection> GetListener() const { return m_listener; }
  std::size_t RouteCount() const { return m_routes.size(); }

  using Socket::Send;
  long Send(const PacketHolder& packet);
  long FlushUnsent();
  bool HasUnsent() const { return !m_unsent.empty(); }
  void OnDatagram(const std::uint8_t* bytes, int count, const SocketAddress& source);

 private:
  std::shared_ptr<ReliableUdpConnection> m_listener;
  std::map<std::uint64_t, std::shared_ptr<ReliableUdpConnection>> m_routes;
  int m_portNumber;
  int m_bindResult = -1;
  std::vector<std::uint8_t> m_unsent;
  Endpoint m_unsentDestination;
};

}  // namespace orvyn::net
