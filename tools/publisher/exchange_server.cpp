/*
 * Runs one accept thread plus one worker thread per connection. Start opens the listening socket
 * and launches AcceptLoop, which hands each accepted socket to a worker running Serve. Serve does
 * the TLS handshake if wanted, reads the head and body, logs the request, asks the handler for an
 * answer and writes it. Handlers run on the worker threads, so several can run at once. The
 * workers share the log under m_mutex, and m_stopping ends the waits in both kinds of thread. Stop
 * is final, since m_stopping is not set back to false.
 */
#include "tools/publisher/exchange_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace orvyn::tools {

namespace {

constexpr std::size_t kMaxHead = 64 * 1024;
constexpr std::size_t kMaxBody = 1024 * 1024;
// Applies to each single wait for readiness, not to the connection as a whole.
constexpr auto kIoTimeout = std::chrono::seconds(20);

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

// Owns the socket and the TLS state of one client; both are released when the last shared pointer
// goes, with the SSL object freed before its descriptor is closed.
struct ExchangeServer::Connection {
  int fd = -1;
  SSL* ssl = nullptr;
  const std::atomic<bool>* stopping = nullptr;

  ~Connection() {
    if (ssl != nullptr) SSL_free(ssl);
    if (fd >= 0) ::close(fd);
  }

  // Waits in 50 ms slices so that a stop is noticed quickly. False means stopping, a poll error or
  // the timeout; an interrupted poll just tries again.
  bool WaitReady(short events) const {
    const auto deadline = std::chrono::steady_clock::now() + kIoTimeout;
    while (!stopping->load()) {
      // Bytes that OpenSSL has already decrypted no longer show on the socket, so poll alone could
      // wait for data that is already here.
      if (ssl != nullptr && (events & POLLIN) != 0 && SSL_pending(ssl) > 0) return true;
      pollfd entry{fd, events, 0};
      const int ready = ::poll(&entry, 1, 50);
      // Hang-ups and socket errors also count as ready; the read or write that follows reports
      // them.
      if (ready > 0) return true;
      if (ready < 0 && errno != EINTR) return false;
      if (std::chrono::steady_clock::now() > deadline) return false;
    }
    return false;
  }

  // Returns the byte count, 0 when the peer closed in an orderly way, or -1 for an error, timeout
  // or stop.
  long Read(char* buffer, std::size_t size) {
    for (;;) {
      if (!WaitReady(POLLIN)) return -1;
      if (ssl != nullptr) {
        const int got = SSL_read(ssl, buffer, static_cast<int>(size));
        if (got > 0) return got;
        const int error = SSL_get_error(ssl, got);
        // The socket does not block, and a readable socket may hold just part of a TLS record, so
        // wait again for the rest.
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) continue;
        return error == SSL_ERROR_ZERO_RETURN ? 0 : -1;
      }
      const ssize_t got = ::recv(fd, buffer, size, 0);
      if (got >= 0) return static_cast<long>(got);
      if (errno != EINTR && errno != EAGAIN) return -1;
    }
  }

  bool Write(const std::string& text) {
    const char* data = text.data();
    std::size_t size = text.size();
    while (size > 0) {
      if (!WaitReady(POLLOUT)) return false;
      if (ssl != nullptr) {
        // SSL_write takes an int length; pieces of at most 1 MiB keep the cast in range.
        const int sent = SSL_write(ssl, data, static_cast<int>(std::min<std::size_t>(size, 1 << 20)));
        if (sent <= 0) {
          const int error = SSL_get_error(ssl, sent);
          // Data and size are left unchanged, because OpenSSL expects a retried write to repeat
          // the same arguments.
          if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) continue;
          return false;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
        continue;
      }
      // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that would
      // end the process.
      const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
      if (sent < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return false;
      }
      data += sent;
      size -= static_cast<std::size_t>(sent);
    }
    return true;
  }

  // Waits (bounded) for the peer to close after our last byte, so unread input never resets it.
  void Drain() {
    char scratch[1024];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!stopping->load() && std::chrono::steady_clock::now() < deadline) {
      pollfd entry{fd, POLLIN, 0};
      if (::poll(&entry, 1, 50) > 0 && ::recv(fd, scratch, sizeof(scratch), 0) <= 0) return;
    }
  }
};

ExchangeServer::ExchangeServer(bool tls, ExchangeHandler handler) : m_tls(tls), m_handler(std::move(handler)) {}

ExchangeServer::~ExchangeServer() {
  Stop();
  if (m_tlsContext != nullptr) SSL_CTX_free(static_cast<SSL_CTX*>(m_tlsContext));
}

bool ExchangeServer::Start(std::uint16_t port) {
  if (m_tls) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr) return false;
    // Stored before the certificate loads, so the destructor frees the context even when Start
    // fails below.
    m_tlsContext = context;
    if (SSL_CTX_use_certificate_chain_file(context, TestServerCertificate().c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, TestServerKey().c_str(), SSL_FILETYPE_PEM) != 1) {
      return false;
    }
  }
  m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listenFd < 0) return false;
  const int yes = 1;
  ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(m_listenFd, 64) != 0 || ::pipe2(m_wakePipe, O_CLOEXEC) != 0) {
    return false;
  }
  // With port 0 the system picks the port, so the bound address is read back to learn it.
  socklen_t length = sizeof(address);
  ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
  m_port = ntohs(address.sin_port);
  m_acceptThread = std::thread([this] { AcceptLoop(); });
  return true;
}

void ExchangeServer::Stop() {
  // Just the first call does the work; the destructor's call after an explicit Stop returns here.
  if (m_stopping.exchange(true)) return;
  // A byte in the pipe wakes the accept thread from its poll at once instead of after up to 200
  // ms.
  if (m_wakePipe[1] >= 0) {
    const char wake = 1;
    (void)!::write(m_wakePipe[1], &wake, 1);
  }
  // The accept thread must end first: after that no new worker can be added to m_threads.
  if (m_acceptThread.joinable()) m_acceptThread.join();
  std::vector<Worker> threads;
  {
    std::lock_guard lock(m_mutex);
    // The workers are taken out under the lock but joined outside it, since a worker still needs
    // m_mutex to log its request and would otherwise deadlock with the join.
    threads.swap(m_threads);
  }
  for (auto& worker : threads) worker.thread.join();
  if (m_listenFd >= 0) ::close(m_listenFd);
  for (int& fd : m_wakePipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  m_listenFd = -1;
}

std::vector<RecordedRequest> ExchangeServer::Requests() const {
  std::lock_guard lock(m_mutex);
  return m_log;
}

void ExchangeServer::AcceptLoop() {
  while (!m_stopping.load()) {
    pollfd entries[2] = {{m_listenFd, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
    // A timeout, an error or the wake byte leads back to the loop condition, where m_stopping is
    // tested.
    if (::poll(entries, 2, 200) <= 0 || (entries[1].revents & POLLIN) != 0) continue;
    // Non-blocking, so that every wait goes through WaitReady, with its timeout and stop check.
    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) continue;
    auto connection = std::make_shared<Connection>();
    connection->fd = fd;
    connection->stopping = &m_stopping;
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(m_mutex);
    // Finished workers are collected on each new connection, which keeps the list from growing
    // with every request served. Their done flag is set after Serve has returned, so these joins
    // do not wait for a client.
    for (auto it = m_threads.begin(); it != m_threads.end();) {
      if (it->done->load()) {
        it->thread.join();
        it = m_threads.erase(it);
      } else {
        ++it;
      }
    }
    m_threads.push_back({std::thread([this, connection, done] {
                           Serve(connection);
                           done->store(true);
                         }),
                         done});
  }
}

void ExchangeServer::Serve(const std::shared_ptr<Connection>& connection) {
  if (m_tls) {
    connection->ssl = SSL_new(static_cast<SSL_CTX*>(m_tlsContext));
    if (connection->ssl == nullptr) return;
    SSL_set_fd(connection->ssl, connection->fd);
    // The handshake may need several rounds on a non-blocking socket; each waits for the direction
    // OpenSSL asks for.
    for (;;) {
      const int result = SSL_accept(connection->ssl);
      if (result == 1) break;
      const int error = SSL_get_error(connection->ssl, result);
      if (error == SSL_ERROR_WANT_READ && connection->WaitReady(POLLIN)) continue;
      if (error == SSL_ERROR_WANT_WRITE && connection->WaitReady(POLLOUT)) continue;
      return;
    }
  }
  std::string data;
  std::size_t headEnd;
  char buffer[16384];
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
    if (data.size() > kMaxHead) return;
    const long got = connection->Read(buffer, sizeof(buffer));
    if (got <= 0) return;
    data.append(buffer, static_cast<std::size_t>(got));
  }
  RecordedRequest request;
  // The raw head keeps its closing empty line; whatever arrived after it in the same read is the
  // start of the body.
  request.rawHead = data.substr(0, headEnd + 4);
  std::string body = data.substr(headEnd + 4);
  const std::size_t lineEnd = request.rawHead.find("\r\n");
  const std::string line = request.rawHead.substr(0, lineEnd);
  const auto first = line.find(' ');
  const auto second = first == std::string::npos ? std::string::npos : line.find(' ', first + 1);
  // A request line needs two blanks: "GET /a HTTP/1.1" splits into "GET", "/a" and "HTTP/1.1".
  // Anything with fewer is dropped without an answer or a log entry.
  if (second == std::string::npos) return;
  request.method = line.substr(0, first);
  request.target = line.substr(first + 1, second - first - 1);
  request.version = line.substr(second + 1);
  std::uint64_t contentLength = 0;
  // The last header's line break sits at headEnd, so start reaches headEnd + 2 after it and the
  // closing empty line is not parsed as a header.
  for (std::size_t start = lineEnd + 2; start < headEnd + 2;) {
    const std::size_t end = request.rawHead.find("\r\n", start);
    const std::string header = request.rawHead.substr(start, end - start);
    if (const auto colon = header.find(':'); colon != std::string::npos) {
      request.headers.emplace_back(header.substr(0, colon), Trim(header.substr(colon + 1)));
      if (header.substr(0, colon) == "Content-Length") {
        contentLength = std::strtoull(Trim(header.substr(colon + 1)).c_str(), nullptr, 10);
      }
    }
    start = end + 2;
  }
  if (contentLength > kMaxBody) return;
  // If the peer closes or stalls early, the request goes on with the part of the body that
  // arrived.
  while (body.size() < contentLength) {
    const long got = connection->Read(buffer, sizeof(buffer));
    if (got <= 0) break;
    body.append(buffer, static_cast<std::size_t>(got));
  }
  // Bytes past the declared length are cut off; with no length the body is empty.
  request.body = body.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(body.size(), contentLength)));

  {
    std::lock_guard lock(m_mutex);
    // Logged before the handler runs, so a client that has its answer can rely on finding its
    // request in the log.
    m_log.push_back(request);
  }
  const ExchangeAnswer answer = m_handler(request);
  std::string head = answer.rawHead;
  // A handler's own head is sent untouched, so its length header may differ from the body's real
  // size.
  if (head.empty()) {
    head = "HTTP/1.1 " + std::to_string(answer.status) + " " + answer.reason + "\r\n";
    for (const auto& [name, value] : answer.headers) head += name + ": " + value + "\r\n";
    head += "Content-Length: " + std::to_string(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
  }
  if (!connection->Write(head + answer.body)) return;
  // The order matters: the TLS close notice goes out first, then the TCP write side closes, and
  // just then does Drain wait for the peer.
  if (connection->ssl != nullptr) SSL_shutdown(connection->ssl);
  ::shutdown(connection->fd, SHUT_WR);
  connection->Drain();
}

}  // namespace orvyn::tools
