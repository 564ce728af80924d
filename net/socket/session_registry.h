/*
 * Keeps raw session pointers for stepping, so a session must be removed before its memory goes
 * away.
 */
#pragma once

#include <set>

namespace orvyn::net {

class NetManager;
class ReliableSession;

// The sessions stepped on each NetManager pump (not owned).
class SessionRegistry {
 public:
  explicit SessionRegistry(NetManager* netManager) : m_netManager(netManager) {}
  ~SessionRegistry();

  int AddSession(ReliableSession* session);
  int RemoveSession(ReliableSession* session);
  void Update();
  bool Contains(ReliableSession* session) const { return m_sessions.count(session) != 0; }
  std::size_t SessionCount() const { return m_sessions.size(); }
  NetManager* GetNetManager() const { return m_netManager; }

 private:
  NetManager* m_netManager;
  // Ordered by pointer value, which lets Update find the next session after the current one has
  // left.
  std::set<ReliableSession*> m_sessions;
};

}  // namespace orvyn::net
