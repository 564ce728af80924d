/*
 * Keeps the shared list of live connections and the UDP ports they run over, and drives both from
 * a periodic Update. Registration puts a connection in the list once and attaches it to a port,
 * reusing an open port when the number matches. Update services each listed connection, drops the
 * finished ones, then deletes the owning sockets of connections queued for deferred deletion once
 * they have left the list.
 */
#include "net/socket/reliable_udp_manager.h"

#include <algorithm>
#include <random>

#include "net/socket/reliable_udp_connection.h"
#include "net/socket/reliable_udp_port.h"
#include "net/socket/socket.h"
#include "platform/sockets/net_clock.h"

namespace orvyn::net {

ReliableUdpManager::ReliableUdpManager(NetManager* netManager)
    : m_netManager(netManager),
      m_random(static_cast<std::uint32_t>(platform::CurrentNetClock().Seconds()) ^
               std::random_device{}()) {}

ReliableUdpManager::~ReliableUdpManager() {
  // Swapping the list into a local first means code that reaches back into the manager while
  // connections are destroyed finds an empty list, not one being torn down.
  std::vector<std::shared_ptr<ReliableUdpConnection>> connections;
  connections.swap(m_connections);
  connections.clear();
  std::vector<std::weak_ptr<ReliableUdpConnection>> deferred;
  deferred.swap(m_deferredDeletions);
  for (auto& weak : deferred) {
    if (auto c = weak.lock()) {
      if (Socket* front = c->GetOwner()) {
        c.reset();
        std::unique_ptr<Socket> adopted(front);
      }
    }
  }
  m_ports.clear();
}

bool ReliableUdpManager::Contains(const ReliableUdpConnection* connection) const {
  return std::any_of(m_connections.begin(), m_connections.end(),
                     [&](const auto& c) { return c.get() == connection; });
}

int ReliableUdpManager::RegisterConnection(const std::shared_ptr<ReliableUdpConnection>& connection,
                                           std::shared_ptr<ReliableUdpPort>& port, int portNumber) {
  if (portNumber != 0) {
    for (const auto& existing : m_ports) {
      if (existing->GetPortNumber() == portNumber) {
        port = existing;
        if (!Contains(connection.get()))
          m_connections.push_back(connection);
        port->AddConnection(connection);
        return 0;
      }
    }
  }
  // Port number 0 never matches an existing port: two registrations for 5000 share one port, while
  // two for 0 create two.
  auto created = std::make_shared<ReliableUdpPort>(portNumber, m_netManager);
  if (created->GetBindResult() != 0) {
    // A port that could not be bound would swallow every packet: the caller is told instead.
    return -1;
  }
  port = created;
  m_ports.push_back(created);
  if (!Contains(connection.get()))
    m_connections.push_back(connection);
  port->AddConnection(connection);
  return 0;
}

void ReliableUdpManager::RegisterOnPort(const std::shared_ptr<ReliableUdpConnection>& connection,
                                        const std::shared_ptr<ReliableUdpPort>& port) {
  if (!Contains(connection.get()))
    m_connections.push_back(connection);
  port->AddConnection(connection);
}

void ReliableUdpManager::UnregisterConnection(const ReliableUdpConnection* connection,
                                              std::shared_ptr<ReliableUdpPort>& port) {
  if (!port)
    return;
  // The argument may be the connection's own pointer, so this copy keeps the port alive through
  // RemoveConnection and still identifies it for the erase.
  std::shared_ptr<ReliableUdpPort> keep = port;
  if (port->RemoveConnection(connection)) {
    std::erase(m_ports, keep);
  }
}

void ReliableUdpManager::Update() {
  // Iterating over a copy lets an update add or remove connections; the Contains check skips those
  // removed earlier in the same pass.
  std::vector<std::shared_ptr<ReliableUdpConnection>> snapshot = m_connections;
  for (const auto& connection : snapshot) {
    if (!Contains(connection.get()))
      continue;
    int r = connection->Update();
    if (r < 0) {
      std::erase(m_connections, connection);
    } else if (r == 0) {
      // A result of 1 skips both polling and the timeout check for this pass.
      connection->OnPoll();
      if (!connection->IsListening() && connection->CheckTimeouts())
        connection->Close();
    }
  }
  for (auto it = m_deferredDeletions.begin(); it != m_deferredDeletions.end();) {
    std::shared_ptr<ReliableUdpConnection> c = it->lock();
    if (!c) {
      it = m_deferredDeletions.erase(it);
      continue;
    }
    // Still listed, so the entry waits for a later pass.
    if (Contains(c.get())) {
      ++it;
      continue;
    }
    it = m_deferredDeletions.erase(it);
    Socket* front = c->GetOwner();
    c.reset();
    if (front != nullptr)
      std::unique_ptr<Socket> adopted(front);
  }
}

void ReliableUdpManager::DeferDeleteConnection(
    const std::shared_ptr<ReliableUdpConnection>& connection) {
  // The queue holds a weak reference, so waiting here does not prolong the connection's life.
  m_deferredDeletions.push_back(connection);
}

}  // namespace orvyn::net
