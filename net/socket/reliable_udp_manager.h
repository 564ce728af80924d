#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace orvyn::net {

class NetManager;
class ReliableUdpConnection;
class ReliableUdpPort;

// Holds every registered reliable-UDP connection and every port, and steps the connections on
// each NetManager pump.
class ReliableUdpManager {
 public:
  explicit ReliableUdpManager(NetManager* netManager);
  ~ReliableUdpManager();
  ReliableUdpManager(const ReliableUdpManager&) = delete;
  ReliableUdpManager& operator=(const ReliableUdpManager&) = delete;

  // 0, or -1 when a new port could not be bound (the connection is then not registered).
  int RegisterConnection(const std::shared_ptr<ReliableUdpConnection>& connection,
                         std::shared_ptr<ReliableUdpPort>& port, int portNumber);
  // Registers a connection on an existing port (an accepted connection shares its listener's).
  void RegisterOnPort(const std::shared_ptr<ReliableUdpConnection>& connection,
                      const std::shared_ptr<ReliableUdpPort>& port);
  void UnregisterConnection(const ReliableUdpConnection* connection,
                            std::shared_ptr<ReliableUdpPort>& port);
  void Update();
  void DeferDeleteConnection(const std::shared_ptr<ReliableUdpConnection>& connection);

  // The generator of connection ids and session sequence numbers; seeded from the clock, not
  // shared with the C library's.
  std::uint32_t NextRandom() { return m_random(); }
  void Seed(std::uint32_t seed) { m_random.seed(seed); }

  NetManager* GetNetManager() const { return m_netManager; }
  std::size_t ConnectionCount() const { return m_connections.size(); }
  std::size_t PortCount() const { return m_ports.size(); }
  bool Contains(const ReliableUdpConnection* connection) const;

 private:
  NetManager* m_netManager;
  std::vector<std::shared_ptr<ReliableUdpPort>> m_ports;
  std::vector<std::shared_ptr<ReliableUdpConnection>> m_connections;
  std::vector<std::weak_ptr<ReliableUdpConnection>> m_deferredDeletions;
  std::mt19937 m_random;
};

}  // namespace orvyn::net
