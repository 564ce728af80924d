#pragma once
// Follows a server's request log for a program that prints each request once: the log keeps only
// the latest requests, so the follower counts those that fell out before it looked.

#include <cstdint>
#include <vector>

#include "tools/testserver/test_server.h"

namespace orvyn::tools {

class RequestFollower {
 public:
  explicit RequestFollower(const TestServer& server) : m_server(server) {}

  // The requests logged since the previous call, oldest first; *missed gets the number of further
  // ones that the log no longer held.
  std::vector<RecordedRequest> Next(std::uint64_t* missed);

 private:
  const TestServer& m_server;
  std::uint64_t m_seen = 0;
};

}  // namespace orvyn::tools
