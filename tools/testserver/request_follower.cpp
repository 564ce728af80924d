/*
 * Turns the server's bounded log and running total into increments by remembering the last total.
 */
#include "tools/testserver/request_follower.h"

#include <algorithm>

namespace orvyn::tools {

std::vector<RecordedRequest> RequestFollower::Next(std::uint64_t* missed) {
  std::uint64_t total = 0;
  std::vector<RecordedRequest> requests = m_server.Requests(&total);
  const std::uint64_t first = total - requests.size();
  *missed = m_seen < first ? first - m_seen : 0;
  // With total 300, 256 held and m_seen 100, first is 44 and start is 56.
  const std::uint64_t start = std::max(m_seen, first) - first;
  m_seen = total;
  requests.erase(requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>(start));
  return requests;
}

}  // namespace orvyn::tools
