/*
 * Carries the datagrams of several connections over one UDP socket. An incoming SYN goes to the
 * listener, and other packets go to the connection whose peer endpoint matches the route key.
 * Sending encodes a packet and keeps any unsent tail, which must go out before the next packet.
 * Connections have to be added with their listening state and peer already set, as both decide
 * where they are filed.
 */
#include "net/socket/reliable_udp_port.h"

#include "net/socket/net_manager.h"
#include "net/socket/reliable_udp_connection.h"
#include "net/socket/win_socket.h"

namespace orvyn::net {

ReliableUdpPort::ReliableUdpPort(int portNumber, NetManager* manager)
    : Socket(SOCKET_MODE_UDP), m_portNumber(portNumber) {
  SetUserValue(reinterpret_cast<std::intptr_t>(this));
  // Create must come first, since the callback and the attachment below are refused while there is
  // no implementation. After a failed Create the bind result stays -1.
  if (Create() != 0)
    return;
  SetDatagramCallback([this](Socket*, const std::uint8_t* bytes, int count,
                             const SocketAddress& from) { OnDatagram(bytes, count, from); });
  SetIdleTimeoutCallback(nullptr, -1);
  AttachToNetManager(manager);
  m_bindResult = Bind(static_cast<std::uint16_t>(portNumber));
}

ReliableUdpPort::~ReliableUdpPort() {
  m_unsent.clear();
  m_routes.clear();
  m_listener.reset();
}

std::uint16_t ReliableUdpPort::GetLocalPort() {
  Endpoint local;
  return GetSockName(local) == 0 ? local.GetPort() : 0;
}

void ReliableUdpPort::AddConnection(const std::shared_ptr<ReliableUdpConnection>& connection) {
  if (connection->IsListening()) {
    m_listener = connection;
    return;
  }
  // emplace does not replace, so a route already filed under this key stays.
  m_routes.emplace(connection->GetPeer().GetKey(), connection);
}

void ReliableUdpPort::Reroute(const std::shared_ptr<ReliableUdpConnection>& connection,
                              const Endpoint& newEndpoint) {
  // The old key comes from the connection's current peer, so call this before the peer is changed.
  auto it = m_routes.find(connection->GetPeer().GetKey());
  if (it != m_routes.end() && it->second == connection)
    m_routes.erase(it);
  m_routes.emplace(newEndpoint.GetKey(), connection);
}

bool ReliableUdpPort::RemoveConnection(const ReliableUdpConnection* connection) {
  if (connection->IsListening()) {
    if (m_listener.get() == connection)
      m_listener.reset();
  } else {
    auto it = m_routes.find(connection->GetPeer().GetKey());
    // The route is erased only if it belongs to this connection, as another one may hold the same
    // key.
    if (it != m_routes.end() && it->second.get() == connection)
      m_routes.erase(it);
  }
  return !m_listener && m_routes.empty();
}

long ReliableUdpPort::FlushUnsent() {
  if (m_unsent.empty())
    return 0;
  std::shared_ptr<WinSocket> socket = GetWinSocket();
  if (!socket)
    return -1;
  long n = socket->SendToEndpoint(m_unsent.data(), m_unsent.size(), m_unsentDestination);
  if (n <= 0)
    return n;
  if (static_cast<std::size_t>(n) >= m_unsent.size()) {
    m_unsent.clear();
    return n;
  }
  m_unsent.erase(m_unsent.begin(), m_unsent.begin() + n);
  return 0;
}

long ReliableUdpPort::Send(const PacketHolder& packet) {
  if (!m_unsent.empty()) {
    // The tail of an earlier datagram goes first; the new packet waits for its retransmission.
    long n = FlushUnsent();
    if (n <= 0 || !m_unsent.empty())
      return n < 0 ? n : 0;
  }
  std::shared_ptr<WinSocket> socket = GetWinSocket();
  if (!socket)
    return -1;
  std::vector<std::uint8_t> datagram = EncodePacket(*packet);
  long n = socket->SendToEndpoint(datagram.data(), datagram.size(), packet->endpoint);
  if (n <= 0)
    return n;
  if (static_cast<std::size_t>(n) == datagram.size())
    return packet->payloadLength;
  // With a 100-byte payload the datagram has 107 bytes; if 60 go out, 47 are kept and 0 is
  // returned.
  m_unsent.assign(datagram.begin() + n, datagram.end());
  m_unsentDestination = packet->endpoint;
  return 0;
}

void ReliableUdpPort::OnDatagram(const std::uint8_t* bytes, int count,
                                 const SocketAddress& source) {
  if (count < 0)
    return;
  PacketHolder packet = DecodePacket(bytes, static_cast<std::size_t>(count), source);
  if (!packet)
    return;
  if (packet->type == PACKET_SYN) {
    if (m_listener)
      m_listener->EnqueueIncoming(packet);
    return;
  }
  auto it = m_routes.find(packet->endpoint.GetKey());
  if (it != m_routes.end()) {
    it->second->EnqueueIncoming(packet);
    return;
  }
  // A SYNACK may bring an id that is not routed yet, so it is tried again under id 0 at the same
  // address.
  if (packet->type == PACKET_SYNACK) {
    it = m_routes.find(Endpoint(source, 0).GetKey());
    if (it != m_routes.end())
      it->second->EnqueueIncoming(packet);
  }
}

}  // namespace orvyn::net
