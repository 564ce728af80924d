/*
 * Decides whether a pending connect or a quiet transport has timed out, leaving any closing to the
 * caller.
 */
#include "net/socket/transport_base.h"

#include <algorithm>

namespace orvyn::net {

bool TransportBase::CheckTimeouts(Socket* owner, std::int64_t now) {
  bool result = false;
  if (m_connectStartTime != 0 && now - m_connectStartTime >= m_connectTimeout && owner != nullptr) {
    if (m_connectTimeoutCallback)
      m_connectTimeoutCallback(owner, now - m_connectStartTime);
    result = true;
  }
  // Zero in both times means no traffic yet, so idleness has no starting point.
  if (m_idleTimeout == -1 || (m_lastReceiveTime == 0 && m_lastSendTime == 0))
    return result;
  if (now - std::max(m_lastSendTime, m_lastReceiveTime) >= m_idleTimeout && owner != nullptr) {
    if (m_idleTimeoutCallback)
      m_idleTimeoutCallback(owner);
    return true;
  }
  return result;
}

}  // namespace orvyn::net
