#pragma once
// A loopback HTTP/1.1 server whose answers are computed per request by a handler: the version-check
// and token services of the publisher, whose answers depend on the path and body of each request.
// One request per connection, over plain TCP or TLS (the build's test certificate by default).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/testserver/test_server.h"

namespace orvyn::tools {

struct ExchangeAnswer {
  int status = 200;
  std::string reason = "OK";
  HeaderList headers;
  std::string body;
  // Sent in place of the generated head (closing empty line included); the body follows.
  std::string rawHead;
};

using ExchangeHandler = std::function<ExchangeAnswer(const RecordedRequest&)>;

class ExchangeServer {
 public:
  ExchangeServer(bool tls, ExchangeHandler handler);
  ~ExchangeServer();
  ExchangeServer(const ExchangeServer&) = delete;
  ExchangeServer& operator=(const ExchangeServer&) = delete;

  // 127.0.0.1 on the port (0: an ephemeral one).
  bool Start(std::uint16_t port = 0);
  void Stop();
  std::uint16_t Port() const { return m_port; }
  bool IsTls() const { return m_tls; }
  std::vector<RecordedRequest> Requests() const;

 private:
  struct Connection;
  void AcceptLoop();
  void Serve(const std::shared_ptr<Connection>& connection);

  const bool m_tls;
  ExchangeHandler m_handler;
  void* m_tlsContext = nullptr;
  int m_listenFd = -1;
  int m_wakePipe[2] = {-1, -1};
  std::uint16_t m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::thread m_acceptThread;
  mutable std::mutex m_mutex;
  std::vector<RecordedRequest> m_log;
  std::vector<std::shared_ptr<Connection>> m_connections;
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Worker> m_threads;  // finished ones are joined as new connections come
};

}  // namespace orvyn::tools
