#include "net/socket/session_registry.h"

#include <iterator>

#include "net/socket/reliable_session.h"

namespace orvyn::net {

SessionRegistry::~SessionRegistry() {
  m_sessions.clear();
}

int SessionRegistry::AddSession(ReliableSession* session) {
  return m_sessions.insert(session).second ? 0 : -1;
}

int SessionRegistry::RemoveSession(ReliableSession* session) {
  return m_sessions.erase(session) != 0 ? 0 : -1;
}

void SessionRegistry::Update() {
  // A session may leave the registry, or bring others in, while it is stepped; the next one is
  // looked up again after every step.
  auto it = m_sessions.begin();
  while (it != m_sessions.end()) {
    ReliableSession* session = *it;
    session->Update();
    it = m_sessions.upper_bound(session);
  }
}

}  // namespace orvyn::net
