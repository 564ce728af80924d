/*
 * Serves scripted HTTP answers on the loopback address, plain or over TLS, one request per
 * connection. Start opens the listening socket and a wake pipe and launches AcceptLoop, which
 * gives each connection a thread running Serve. There Answer reads the request, logs it, gets a
 * response from Lookup and sends it. m_mutex guards the scripted responses, the log and the lists
 * of connections and threads. Socket waits poll in short steps and check a stop flag, so Stop can
 * set the flags, wake the accept thread and join all threads before it closes the listening
 * socket.
 */
#include "tools/testserver/local_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/core/broken_pipe.h"
#include "tools/testserver/served_file.h"

namespace orvyn::tools {

namespace {

// Checked before each read, so a head may exceed it by one buffer.
constexpr std::size_t kMaxRequestHead = 64 * 1024;
// A client may be a program under Wine on a loaded machine, which can go quiet for many seconds
// within one exchange; a stop ends the wait at once whatever this is.
constexpr auto kIoTimeout = std::chrono::seconds(60);
// How long what a refused client still sends is read and dropped before the connection closes.
constexpr auto kLingerLimit = std::chrono::seconds(2);

std::string Lower(std::string text) {
  // tolower is undefined for negative values, hence the unsigned char.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos)
    return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Header names compare without regard to case and the first match wins. The pointer leads into
// `headers` and lasts only while that list is unchanged.
const std::string* FindHeader(const HeaderList& headers, const std::string& name) {
  for (const auto& [key, value] : headers) {
    if (Lower(key) == Lower(name))
      return &value;
  }
  return nullptr;
}

// Accepts paths such as "/a/b.bin" and refuses empty, "." and ".." segments, so that a request
// path cannot climb out of the file root.
bool SafeRelativePath(const std::string& path) {
  if (path.empty() || path[0] != '/' || path.find('\\') != std::string::npos ||
      path.find('\0') != std::string::npos) {
    return false;
  }
  std::size_t start = 1;
  // The test is <=, not <, so that a trailing slash is seen: for "/a/" the last round starts at 3,
  // the size, and finds an empty segment. "/" alone fails the same way.
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string::npos)
      end = path.size();
    const std::string segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..")
      return false;
    for (char c : segment) {
      if (static_cast<unsigned char>(c) < 0x20)
        return false;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

// Shared by m_connections and the thread that serves it. Once that thread runs, it alone uses fd
// and ssl; other threads only set `stop` and read `done`.
struct LocalTestServer::Connection {
  int fd = -1;
  SSL* ssl = nullptr;
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};  // its thread has nothing left to do

  // Also covers a connection that never got a thread because the server was already stopping.
  ~Connection() {
    if (ssl != nullptr)
      SSL_free(ssl);
    if (fd >= 0)
      ::close(fd);
  }

  // Waits (bounded, interruptible) until the socket is ready for `events`.
  bool WaitReady(short events) {
    const auto deadline = std::chrono::steady_clock::now() + kIoTimeout;
    while (!stop.load()) {
      // OpenSSL may have taken bytes off the socket that the caller has not read yet. poll cannot
      // see those, and without this check the wait could run out with data at hand.
      if (ssl != nullptr && (events & POLLIN) != 0 && SSL_pending(ssl) > 0)
        return true;
      pollfd entry{fd, events, 0};
      // Steps of 50 ms, so a stop is noticed even while the peer is silent. Errors and hang-ups
      // also count as ready; the read or write that follows reports them.
      int ready = ::poll(&entry, 1, 50);
      if (ready > 0)
        return true;
      if (ready < 0 && errno != EINTR)
        return false;
      if (std::chrono::steady_clock::now() > deadline)
        return false;
    }
    return false;
  }

  // Bytes read, 0 at end of stream, -1 on failure.
  long Read(char* buffer, std::size_t size) {
    for (;;) {
      if (!WaitReady(POLLIN))
        return -1;
      if (ssl != nullptr) {
        int got = SSL_read(ssl, buffer, static_cast<int>(size));
        if (got > 0)
          return got;
        int error = SSL_get_error(ssl, got);
        // A TLS record may have arrived only in part; go back and wait for more.
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
          continue;
        // Zero stands for an orderly TLS close by the peer, anything else counts as failure.
        return error == SSL_ERROR_ZERO_RETURN ? 0 : -1;
      }
      ssize_t got = ::recv(fd, buffer, size, 0);
      if (got >= 0)
        return static_cast<long>(got);
      if (errno != EINTR && errno != EAGAIN)
        return -1;
    }
  }

  // Sends everything or fails. The wait has its time limit anew for each piece, so a slow client
  // that keeps reading is not cut off.
  bool Write(const char* data, std::size_t size) {
    while (size > 0) {
      if (!WaitReady(POLLOUT))
        return false;
      if (ssl != nullptr) {
        // The cap of 1 MB keeps the size within int. After a WANT error neither data nor size has
        // moved, so the next round repeats the same call, as OpenSSL requires.
        int sent = SSL_write(ssl, data, static_cast<int>(std::min<std::size_t>(size, 1 << 20)));
        if (sent <= 0) {
          int error = SSL_get_error(ssl, sent);
          if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
            continue;
          return false;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
        continue;
      }
      // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a signal.
      ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
      if (sent < 0) {
        if (errno == EINTR || errno == EAGAIN)
          continue;
        return false;
      }
      data += sent;
      size -= static_cast<std::size_t>(sent);
    }
    return true;
  }

  bool Write(const std::string& text) { return Write(text.data(), text.size()); }

  // Stays silent until the peer goes away or the server stops.
  void Stall() {
    char scratch[4096];
    while (!stop.load()) {
      pollfd entry{fd, POLLIN, 0};
      int ready = ::poll(&entry, 1, 50);
      if (ready > 0) {
        // Reads the socket directly even under TLS: the bytes are dropped, so nobody needs them
        // decrypted.
        ssize_t got = ::recv(fd, scratch, sizeof(scratch), 0);
        if (got <= 0)
          return;
      }
    }
  }

  // Stays silent until `released` is set (true), or the peer goes away or the server stops
  // (false). What the client sends meanwhile is left unread: the exchange may go on after it.
  bool HoldUntil(const std::atomic<bool>& released) {
    while (!stop.load()) {
      if (released.load())
        return true;
      pollfd entry{fd, POLLIN, 0};
      if (::poll(&entry, 1, 20) <= 0)
        continue;
      char peeked = 0;
      // Peeking takes nothing from the socket yet tells a closed peer (0) from waiting input (1).
      const ssize_t got = ::recv(fd, &peeked, 1, MSG_PEEK);
      if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
        return false;
      // Input that waits to be read would wake every poll at once.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Reads and drops what the client still sends, for a while at most, so that closing does not
  // reset the connection before the client has read the answer.
  void Linger(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    char scratch[16384];
    // The time limit keeps a client that never stops sending from holding the thread.
    while (!stop.load() && std::chrono::steady_clock::now() < end) {
      pollfd entry{fd, POLLIN, 0};
      if (::poll(&entry, 1, 50) > 0 && ::recv(fd, scratch, sizeof(scratch), 0) <= 0)
        return;
    }
  }

  // Ends the connection (a no-op once closed).
  void Close() {
    // The TLS state goes before its socket. Clearing both members keeps the destructor from
    // releasing them again.
    if (ssl != nullptr) {
      SSL_free(ssl);
      ssl = nullptr;
    }
    if (fd >= 0)
      ::close(fd);
    fd = -1;
  }

  void Reset() {
    // Lingering switched on with zero seconds makes close drop unsent data and send a reset
    // instead of a normal end. Any TLS state stays for Close to free.
    linger option{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &option, sizeof(option));
    ::close(fd);
    fd = -1;
  }
};

// Until SetDefaultResponse is called, unknown targets get a 404.
LocalTestServer::LocalTestServer(TestServerOptions options) : m_options(std::move(options)) {
  m_default.status = 404;
  m_default.reason = "Not Found";
}

LocalTestServer::~LocalTestServer() {
  // The threads use the TLS context, so they must be joined before it is freed.
  Stop();
  if (m_tlsContext != nullptr)
    SSL_CTX_free(static_cast<SSL_CTX*>(m_tlsContext));
}

// Returns false if the server already runs. Port 0 lets the system pick a free port, which
// getsockname reads back below for Port and BaseUrl.
bool LocalTestServer::Start(std::uint16_t port) {
  if (m_listenFd >= 0)
    return false;
  // OpenSSL writes to a client that has gone with write(): without this the process would die.
  platform::IgnoreBrokenPipeSignal();
  if (m_options.tls) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr)
      return false;
    m_tlsContext = context;
    const std::string cert =
        m_options.certificateFile.empty() ? TestServerCertificate() : m_options.certificateFile;
    const std::string key = m_options.keyFile.empty() ? TestServerKey() : m_options.keyFile;
    if (SSL_CTX_use_certificate_chain_file(context, cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, key.c_str(), SSL_FILETYPE_PEM) != 1) {
      return false;
    }
  }
  m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listenFd < 0)
    return false;
  // Lets a restarted server bind a port on which old connections are still winding down.
  int yes = 1;
  ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  socklen_t length = sizeof(address);
  // The pipe comes last in the chain, so on failure the socket is the only thing left to close.
  if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(m_listenFd, 64) != 0 ||
      ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(m_wakePipe, O_CLOEXEC) != 0) {
    ::close(m_listenFd);
    m_listenFd = -1;
    return false;
  }
  // Stored before the accept thread starts, so that thread and those it launches see the final
  // port.
  m_port.store(ntohs(address.sin_port), std::memory_order_release);
  {
    std::lock_guard lock(m_mutex);
    // Clears what an earlier Stop left set; otherwise AcceptLoop would end at its first
    // connection.
    m_stopping = false;
  }
  m_acceptThread = std::thread([this] { AcceptLoop(); });
  return true;
}

// The order matters: flags first, then the accept thread, then the connection threads, and
// descriptors last, once no thread uses them. Does nothing on a server that is not running.
void LocalTestServer::Stop() {
  if (m_listenFd < 0)
    return;
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(m_mutex);
    // Set under the lock that AcceptLoop holds while it registers a connection. A new connection
    // is therefore either in the list and gets its stop flag here, or is dropped there.
    m_stopping = true;
    for (auto& connection : m_connections)
      connection->stop = true;
  }
  // The accept thread polls without a time limit; this byte is what wakes it.
  char wake = 1;
  (void)!::write(m_wakePipe[1], &wake, 1);
  if (m_acceptThread.joinable())
    m_acceptThread.join();
  {
    std::lock_guard lock(m_mutex);
    // Taken out under the lock but joined without it: the threads lock m_mutex for the log and in
    // Lookup, so joining under it could deadlock. With the accept thread gone, no new ones are
    // added.
    threads.swap(m_threads);
  }
  for (auto& thread : threads)
    thread.join();
  {
    std::lock_guard lock(m_mutex);
    m_connections.clear();
  }
  ::close(m_listenFd);
  ::close(m_wakePipe[0]);
  ::close(m_wakePipe[1]);
  m_listenFd = -1;
  m_wakePipe[0] = m_wakePipe[1] = -1;
}

std::string LocalTestServer::BaseUrl() const {
  return std::string(m_options.tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(Port());
}

void LocalTestServer::SetResponse(const std::string& target, TestResponse response) {
  std::lock_guard lock(m_mutex);
  // Lookup hands out copies, so an answer already under way keeps the response it was given.
  m_responses[target] = std::move(response);
}

void LocalTestServer::SetDefaultResponse(TestResponse response) {
  std::lock_guard lock(m_mutex);
  m_default = std::move(response);
}

void LocalTestServer::SetFileRoot(const std::string& root) {
  std::lock_guard lock(m_mutex);
  m_fileRoot = root;
}

void LocalTestServer::KeepBodyOutOfLog(const std::string& path) {
  std::lock_guard lock(m_mutex);
  // Give the path without a query: Answer cuts the target at '?' before it compares.
  m_privateBodyPaths.insert(path);
}

void LocalTestServer::SetRequestHandler(RequestHandler handler) {
  std::lock_guard lock(m_mutex);
  m_handler = std::move(handler);
}

// The total and the list are read under one lock and so fit together. The total goes on counting
// after old entries have left the log.
std::vector<RecordedRequest> LocalTestServer::Requests(std::uint64_t* total) const {
  std::lock_guard lock(m_mutex);
  if (total != nullptr)
    *total = m_requestCount;
  return std::vector<RecordedRequest>(m_log.begin(), m_log.end());
}

std::uint64_t LocalTestServer::RequestCount() const {
  std::lock_guard lock(m_mutex);
  return m_requestCount;
}

// Counts from the server's creation, not from this call: after three requests, waiting for 3
// returns at once. Answer counts a request before answering it, so true means received, not
// answered.
bool LocalTestServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, timeout, [&] { return m_requestCount >= count; });
}

void LocalTestServer::AcceptLoop() {
  for (;;) {
    // Waits for a client or for the wake byte of Stop, whichever comes first.
    pollfd entries[2] = {{m_listenFd, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
    if (::poll(entries, 2, -1) < 0) {
      if (errno == EINTR)
        continue;
      return;
    }
    if (entries[1].revents != 0)
      return;
    int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    // The client may have gone between poll and accept; that must not end the loop.
    if (fd < 0)
      continue;
    // Head and body go out in separate writes; without this a small piece could be held back until
    // earlier data is acknowledged.
    int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    auto connection = std::make_shared<Connection>();
    connection->fd = fd;
    std::lock_guard lock(m_mutex);
    // Returning drops the last reference, and the destructor closes the socket.
    if (m_stopping)
      return;
    JoinFinishedThreads();
    // Both lists grow under one lock, which keeps index i of one matched to index i of the other.
    m_connections.push_back(connection);
    m_threads.emplace_back([this, connection] { Serve(connection); });
  }
}

// A server that runs for long must not keep a thread per answered connection. Under m_mutex.
void LocalTestServer::JoinFinishedThreads() {
  for (std::size_t i = 0; i < m_threads.size();) {
    if (m_connections[i]->done.load()) {
      // Joining under m_mutex cannot deadlock: Serve sets `done` last, after its last use of the
      // lock.
      m_threads[i].join();
      // The next entry moves into place i, so i advances only when nothing is erased.
      m_threads.erase(m_threads.begin() + static_cast<std::ptrdiff_t>(i));
      m_connections.erase(m_connections.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// The first match wins: the handler, the exact target, the path without its query, a file under
// the root, the default. For "/a?x=1" a response set for "/a?x=1" beats one set for "/a".
TestResponse LocalTestServer::Lookup(const RecordedRequest& request) {
  RequestHandler handler;
  {
    std::lock_guard lock(m_mutex);
    // Copied so that it runs without the lock and may itself call SetResponse or Requests.
    handler = m_handler;
  }
  if (handler) {
    if (auto answer = handler(request))
      return std::move(*answer);
  }
  const std::string& target = request.target;
  std::lock_guard lock(m_mutex);
  if (auto it = m_responses.find(target); it != m_responses.end())
    return it->second;
  const std::string path = target.substr(0, target.find('?'));
  if (auto it = m_responses.find(path); it != m_responses.end())
    return it->second;
  // Opened here only to see whether the file can be served. BodySource opens it again, and Answer
  // turns a failure there into a 404.
  if (!m_fileRoot.empty() && SafeRelativePath(path) && OpenServedFile(m_fileRoot, path)) {
    TestResponse response;
    response.bodyRoot = m_fileRoot;
    response.bodyFile = path;
    response.honourRanges = true;
    response.headers.emplace_back("Content-Type", "application/octet-stream");
    return response;
  }
  return m_default;
}

namespace {

// The body of a response as a readable range of bytes.
class BodySource {
 public:
  // A pattern takes precedence over a file, and a file over the body text. Only a reference to the
  // response is kept, so it must outlive this object.
  explicit BodySource(const TestResponse& response) : m_response(response) {
    if (response.patternSize) {
      m_size = *response.patternSize;
    } else if (!response.bodyFile.empty()) {
      // With a root, the file is opened below it through OpenServedFile; without one, bodyFile is
      // opened as given.
      if (!response.bodyRoot.empty()) {
        m_file = OpenServedFile(response.bodyRoot, response.bodyFile);
      } else if (platform::fs::RealFileSystem().Open(response.bodyFile, platform::fs::Access::Read,
                                                     platform::fs::Disposition::OpenExisting,
                                                     m_file) != 0) {
        m_file.reset();
      }
      if (!m_file || m_file->GetSize(m_size) != 0)
        m_missing = true;
    } else {
      m_size = response.body.size();
    }
  }
  // A body file that cannot be read.
  bool Missing() const { return m_missing; }
  std::uint64_t Size() const { return m_size; }
  std::string Read(std::uint64_t offset, std::size_t count) {
    // The inner min keeps the subtraction from wrapping when the offset lies past the end. With
    // size 100, offset 90 and count 64 this gives 10; from offset 100 on it gives 0.
    count =
        static_cast<std::size_t>(std::min<std::uint64_t>(count, m_size - std::min(offset, m_size)));
    if (m_response.patternSize)
      return TestServer::PatternBody(count, offset);
    if (m_file)
      return ReadServedBytes(*m_file, offset, count);
    return m_response.body.substr(offset, count);
  }

 private:
  const TestResponse& m_response;
  std::unique_ptr<platform::fs::FileHandle> m_file;
  std::uint64_t m_size = 0;
  bool m_missing = false;
};

// Takes one range with a start, "bytes=a-b" or "bytes=a-"; a list of ranges or one without a start
// returns false. With size 100, "bytes=90-" and "bytes=90-500" both give 90 to 99, while
// "bytes=100-" returns true with `unsatisfiable` set, which Answer turns into a 416.
bool ParseRange(const std::string& value, std::uint64_t size, std::uint64_t& first,
                std::uint64_t& last, bool& unsatisfiable) {
  unsatisfiable = false;
  if (value.compare(0, 6, "bytes=") != 0)
    return false;
  const std::string bounds = value.substr(6);
  const auto dash = bounds.find('-');
  if (dash == std::string::npos || dash == 0 || bounds.find(',') != std::string::npos)
    return false;
  try {
    first = std::stoull(bounds.substr(0, dash));
    last = dash + 1 < bounds.size() ? std::stoull(bounds.substr(dash + 1))
                                    : (size == 0 ? 0 : size - 1);
  } catch (...) {
    return false;
  }
  // An empty body always ends here, so the size - 1 below cannot wrap.
  if (first >= size) {
    unsatisfiable = true;
    return true;
  }
  if (last < first)
    return false;
  last = std::min(last, size - 1);
  return true;
}

}  // namespace

// `done` comes last because it lets the accept thread join this one and drop the connection. The
// socket is closed before that, so the client need not wait for the next clean-up.
void LocalTestServer::Serve(std::shared_ptr<Connection> connection) {
  Answer(*connection);
  connection->Close();
  connection->done = true;
}

// Handles one request from handshake to last byte. A plain return at any point gives the exchange
// up, and Serve then closes the connection.
void LocalTestServer::Answer(Connection& connection_ref) {
  Connection* connection = &connection_ref;
  if (m_tlsContext != nullptr) {
    connection->ssl = SSL_new(static_cast<SSL_CTX*>(m_tlsContext));
    if (connection->ssl == nullptr)
      return;
    SSL_set_fd(connection->ssl, connection->fd);
    for (;;) {
      // The socket does not block, so the handshake takes several calls, each after a wait for
      // what OpenSSL asked for.
      int result = SSL_accept(connection->ssl);
      if (result == 1)
        break;
      int error = SSL_get_error(connection->ssl, result);
      if (error == SSL_ERROR_WANT_READ && connection->WaitReady(POLLIN))
        continue;
      if (error == SSL_ERROR_WANT_WRITE && connection->WaitReady(POLLOUT))
        continue;
      return;  // the client refused our certificate, or went away
    }
  }

  // Request head.
  std::string data;
  std::size_t headEnd;
  char buffer[16384];
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
    // Ends a client that sends on and on without a blank line.
    if (data.size() > kMaxRequestHead)
      return;
    long got = connection->Read(buffer, sizeof(buffer));
    if (got <= 0)
      return;
    data.append(buffer, static_cast<std::size_t>(got));
  }
  RecordedRequest request;
  request.rawHead = data.substr(0, headEnd + 4);
  // A read may run past the blank line; what follows is the start of the body.
  std::string body = data.substr(headEnd + 4);
  {
    std::size_t lineEnd = request.rawHead.find("\r\n");
    const std::string line = request.rawHead.substr(0, lineEnd);
    // In "GET /a HTTP/1.1" the spaces stand at 3 and 6, which gives the target two characters from
    // 4, "/a". A line with fewer than two spaces is dropped unanswered.
    const auto first = line.find(' ');
    const auto second = line.find(' ', first == std::string::npos ? first : first + 1);
    if (first == std::string::npos || second == std::string::npos)
      return;
    request.method = line.substr(0, first);
    request.target = line.substr(first + 1, second - first - 1);
    request.version = line.substr(second + 1);
    std::size_t start = lineEnd + 2;
    // The head ends with CR LF twice and headEnd is the first of them, so the last header line
    // ends at headEnd + 2 and each find here succeeds. Without headers the loop is skipped.
    while (start < headEnd + 2) {
      std::size_t end = request.rawHead.find("\r\n", start);
      const std::string header = request.rawHead.substr(start, end - start);
      const auto colon = header.find(':');
      if (colon != std::string::npos)
        request.headers.emplace_back(header.substr(0, colon), Trim(header.substr(colon + 1)));
      start = end + 2;
    }
  }
  // Without the header the request counts as having no body.
  std::uint64_t contentLength = 0;
  if (const auto* value = FindHeader(request.headers, "Content-Length")) {
    try {
      contentLength = std::stoull(*value);
    } catch (...) {
      return;
    }
  }
  if (contentLength > m_options.maxRequestBody) {
    // Refused before a byte of it is kept: posts cannot fill the memory.
    if (m_options.closeOnTooLargeBody)
      return;  // the client is still sending into a closed connection
    // Answers while the client may still be sending. Then only the sending side is ended, and
    // Linger takes in the rest for up to two seconds.
    if (!connection->Write("HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\n"
                           "Connection: close\r\n\r\n"))
      return;
    if (connection->ssl != nullptr)
      SSL_shutdown(connection->ssl);
    ::shutdown(connection->fd, SHUT_WR);
    connection->Linger(kLingerLimit);
    return;
  }
  while (body.size() < contentLength) {
    const long got = connection->Read(buffer, static_cast<std::size_t>(std::min<std::uint64_t>(
                                                  contentLength - body.size(), sizeof(buffer))));
    // A body cut short is not refused: the request is logged and answered with what came.
    if (got <= 0)
      break;
    body.append(buffer, static_cast<std::size_t>(got));
  }
  // Drops bytes beyond the announced length that came in with the head.
  request.body =
      body.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(body.size(), contentLength)));
  request.bodySize = request.body.size();

  {
    // Only the log's copy is cut or emptied. The handler still gets the whole body, and bodySize
    // keeps the real length in both.
    RecordedRequest logged = request;
    if (logged.body.size() > TestServer::LOGGED_BODY_BYTES)
      logged.body.resize(TestServer::LOGGED_BODY_BYTES);
    std::lock_guard lock(m_mutex);
    if (m_privateBodyPaths.count(request.target.substr(0, request.target.find('?'))) > 0)
      logged.body.clear();
    m_log.push_back(std::move(logged));
    if (m_log.size() > TestServer::LOGGED_REQUESTS)
      m_log.pop_front();
    ++m_requestCount;
  }
  // Comes before the answer, so waiting callers wake even if the response is delayed, stalled or
  // left out.
  m_changed.notify_all();
  TestResponse response = Lookup(request);
  const std::string rangeHeader = [&] {
    const auto* value = FindHeader(request.headers, "Range");
    return value != nullptr ? *value : std::string();
  }();

  if (response.closeWithoutResponse)
    return;
  const auto delayEnd = std::chrono::steady_clock::now() + response.headDelay;
  // Short naps, so that a stop also ends a long delay.
  while (std::chrono::steady_clock::now() < delayEnd && !connection->stop.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  // Held by pointer because a BodySource has a reference member and cannot be assigned; the 404
  // below needs a new one.
  auto source = std::make_unique<BodySource>(response);
  if (source->Missing()) {
    response = TestResponse();
    response.status = 404;
    response.reason = "Not Found";
    source = std::make_unique<BodySource>(response);
  }
  // `first` and `count` describe the part of the body to send, at the start all of it.
  std::uint64_t first = 0;
  std::uint64_t count = source->Size();
  int status = response.status;
  std::string reason = response.reason;
  HeaderList headers = response.headers;
  if (response.honourRanges) {
    headers.emplace_back("Accept-Ranges", "bytes");
    std::uint64_t last = 0;
    bool unsatisfiable = false;
    if (!rangeHeader.empty() &&
        ParseRange(rangeHeader, source->Size(), first, last, unsatisfiable)) {
      if (unsatisfiable) {
        status = 416;
        reason = "Range Not Satisfiable";
        headers.emplace_back("Content-Range", "bytes */" + std::to_string(source->Size()));
        // A 416 goes out with an empty body.
        first = 0;
        count = 0;
      } else {
        status = 206;
        reason = "Partial Content";
        headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                  std::to_string(last) + "/" +
                                                  std::to_string(source->Size()));
        // Both ends belong to the range: "bytes=10-19" gives 10 bytes.
        count = last - first + 1;
      }
    }
  }

  std::string head;
  // A raw head replaces status, reason and headers altogether; the body still follows as planned.
  if (response.rawHead) {
    head = *response.rawHead;
  } else {
    head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    for (const auto& [name, value] : headers)
      head += name + ": " + value + "\r\n";
    // Announces the full count even if the response is set to stall or reset earlier, so the
    // client can tell that bytes are missing.
    head += response.chunked ? "Transfer-Encoding: chunked\r\n"
                             : "Content-Length: " + std::to_string(count) + "\r\n";
    head += "Connection: close\r\n\r\n";
  }
  if (!connection->Write(head))
    return;

  // At least 1, since pieces of zero bytes would end the loop with nothing sent.
  const std::size_t piece =
      response.chunked ? std::max<std::size_t>(response.chunkSize, 1) : 64 * 1024;
  std::uint64_t sent = 0;
  // `sent` counts body bytes from the start of the range, without chunk framing; the stall, reset
  // and corruption offsets are measured the same way. With a count of 100, a stall at 30 and a
  // reset at 60, it sends 30 bytes, holds, sends 30 more after the release and resets.
  while (sent < count && !connection->stop.load()) {
    // Read before the limit below: a release between the two reads only widens the limit.
    if (response.stallAfter && sent >= *response.stallAfter && !m_stallsReleased.load()) {
      // Nothing sets the flag back, so after one release later responses do not stall either.
      if (!connection->HoldUntil(m_stallsReleased))
        return;
      continue;
    }
    std::uint64_t limit = count;
    if (response.stallAfter && !m_stallsReleased.load())
      limit = std::min(limit, *response.stallAfter);
    if (response.resetAfter)
      limit = std::min(limit, *response.resetAfter);
    if (sent >= limit)
      break;
    std::string bytes = source->Read(
        first + sent, static_cast<std::size_t>(std::min<std::uint64_t>(piece, limit - sent)));
    // The source gave less than its size promised; without this the loop would never end.
    if (bytes.empty())
      break;
    if (response.corruptOffset && *response.corruptOffset >= sent &&
        *response.corruptOffset < sent + bytes.size()) {
      // Flips all bits of one byte, so it surely differs. With pieces of 65536 bytes, offset 70000
      // is index 4464 of the second piece.
      bytes[*response.corruptOffset - sent] =
          static_cast<char>(~bytes[*response.corruptOffset - sent]);
    }
    // Taken before the framing is added: "abc" goes out as "3", CR LF, "abc", CR LF, but counts as
    // 3.
    const std::size_t taken = bytes.size();
    if (response.chunked) {
      char size[32];
      std::snprintf(size, sizeof(size), "%zx\r\n", bytes.size());
      bytes = size + bytes + "\r\n";
    }
    if (!connection->Write(bytes))
      return;
    sent += taken;
  }
  // A reset point at or past the end has no effect: the whole body has gone out and the response
  // ends normally.
  if (response.resetAfter && sent >= *response.resetAfter && sent < count)
    return connection->Reset();
  // The chunk of size zero marks the end of a chunked body.
  if (response.chunked && !connection->Write("0\r\n\r\n"))
    return;
  // Tells the client over TLS that the data is complete; the shutdown below then ends the sending
  // side of the socket.
  if (connection->ssl != nullptr)
    SSL_shutdown(connection->ssl);
  ::shutdown(connection->fd, SHUT_WR);
  // Let the client read to the end before the socket goes (closing with unread input would reset).
  connection->Stall();
}

std::unique_ptr<TestServerBacking> CreateTestServerBacking(TestServerOptions options) {
  return std::make_unique<LocalTestServer>(std::move(options));
}

}  // namespace orvyn::tools
