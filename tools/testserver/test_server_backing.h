#pragma once
// What stands behind a TestServer: the scripted server in this process, or a client of the same
// server running as a host program.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/testserver/test_server.h"

namespace orvyn::tools {

class TestServerBacking {
 public:
  virtual ~TestServerBacking() = default;
  virtual bool Start(std::uint16_t port) = 0;
  virtual void Stop() = 0;
  virtual std::uint16_t Port() const = 0;
  virtual std::string BaseUrl() const = 0;
  virtual void SetResponse(const std::string& target, TestResponse response) = 0;
  virtual void SetDefaultResponse(TestResponse response) = 0;
  virtual void SetFileRoot(const std::string& root) = 0;
  virtual void SetRequestHandler(RequestHandler handler) = 0;
  virtual void KeepBodyOutOfLog(const std::string& path) = 0;
  virtual void ReleaseStalls() = 0;
  virtual std::vector<RecordedRequest> Requests(std::uint64_t* total) const = 0;
  virtual std::uint64_t RequestCount() const = 0;
  virtual bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const = 0;
};

// The platform's backing: the server itself where it can run, else the host program's.
std::unique_ptr<TestServerBacking> CreateTestServerBacking(TestServerOptions options);

}  // namespace orvyn::tools
