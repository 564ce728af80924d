#pragma once
// The scripted server itself: POSIX sockets, OpenSSL for TLS, one thread per connection.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "tools/testserver/test_server_backing.h"

namespace orvyn::tools {

class LocalTestServer final : public TestServerBacking {
 public:
  explicit LocalTestServer(TestServerOptions options);
  ~LocalTestServer() override;

  bool Start(std::uint16_t port) override;
  void Stop() override;
  std::uint16_t Port() const override { return m_port.load(std::memory_order_acquire); }
  std::string BaseUrl() const override;
  void SetResponse(const std::string& target, TestResponse response) override;
  void SetDefaultResponse(TestResponse response) override;
  void SetFileRoot(const std::string& root) override;
  void SetRequestHandler(RequestHandler handler) override;
  void KeepBodyOutOfLog(const std::string& path) override;
  void ReleaseStalls() override { m_stallsReleased = true; }
  std::vector<RecordedRequest> Requests(std::uint64_t* total) const override;
  std::uint64_t RequestCount() const override;
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const override;

 private:
  struct Connection;
  void AcceptLoop();
  void Serve(std::shared_ptr<Connection> connection);
  void Answer(Connection& connection);
  TestResponse Lookup(const RecordedRequest& request);
  void JoinFinishedThreads();

  TestServerOptions m_options;
  void* m_tlsContext = nullptr;  // SSL_CTX
  int m_listenFd = -1;
  int m_wakePipe[2] = {-1, -1};
  // Other servers of the same program read it while they serve; what orders their reads after
  // the start passes through other processes, which the thread checker cannot see.
  std::atomic<std::uint16_t> m_port{0};
  std::thread m_acceptThread;

  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  bool m_stopping = false;
  std::atomic<bool> m_stallsReleased{false};
  std::map<std::string, TestResponse> m_responses;
  TestResponse m_default;
  std::string m_fileRoot;
  std::set<std::string> m_privateBodyPaths;
  RequestHandler m_handler;
  std::deque<RecordedRequest> m_log;
  std::uint64_t m_requestCount = 0;
  std::vector<std::shared_ptr<Connection>> m_connections;
  std::vector<std::thread> m_threads;  // m_threads[i] serves m_connections[i]
};

}  // namespace orvyn::tools
