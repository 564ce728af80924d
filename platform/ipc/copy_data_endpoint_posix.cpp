#include "platform/ipc/copy_data_endpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ipc/copy_data_wire.h"
#include "platform/ipc/frame_checks.h"
#include "platform/ipc/runtime_directory.h"
#include "platform/threads/thread_calls.h"
#include "platform/ui/send_message.h"
#include "platform/ui/window.h"

namespace orvyn::platform {

struct CopyDataEndpoint::State {
  WindowHandle window = NULL_WINDOW;
  std::string socketPath;
  std::string classPath;
  int listenFd = -1;
  std::atomic<bool> closed{false};
  detail::FrameChecks checks;

  ~State() {
    if (listenFd >= 0) {
      ::close(listenFd);
    }
  }
};

namespace {

using State = CopyDataEndpoint::State;

// A connection whose sender has not sent its frame yet gets this long (real time).
constexpr auto kIdleConnectionLimit = std::chrono::seconds(10);
// Connections not read yet, at most, from one process and from all: a program that opens
// thousands and sends nothing loses its oldest ones, and the descriptors of the process stay
// few. A real sender's frame follows its connection at once, so it is read long before that.
constexpr size_t kUnreadPerPeer = 16;
constexpr size_t kUnreadInAll = 256;
// Accepted in one round of the loop, so that frames already waiting are read between floods.
constexpr int kAcceptsPerRound = 256;

void SendReply(int fd, uint32_t kind, int64_t value) {
  uint8_t packet[detail::kReplySize];
  detail::EncodeReply(kind, value, packet);
  // The sender may be gone already; then there is nobody to tell.
  [[maybe_unused]] ssize_t sent = ::send(fd, packet, sizeof packet, MSG_NOSIGNAL | MSG_DONTWAIT);
}

// One frame on its way through the window's thread; owns the connection until it answers.
struct Delivery {
  int fd = -1;
  std::vector<uint8_t> packet;
  CopyDataStruct data{};
  PeerCredentials sender;
  std::optional<PeerCredentials> outerSender;
  bool started = false;

  ~Delivery() { ::close(fd); }
};

struct Connection {
  int fd;
  std::shared_ptr<State> endpoint;
  PeerCredentials credentials;
  std::chrono::steady_clock::time_point acceptedAt;
};

class Listener {
 public:
  static Listener& Instance() {
    // Process-wide and never stopped: it serves every endpoint of the process.
    static Listener* listener = new Listener;
    return *listener;
  }

  void Add(std::shared_ptr<State> endpoint) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_endpoints.push_back(std::move(endpoint));
    }
    Wake();
  }

  void Remove(State* endpoint) {
    endpoint->closed = true;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      std::erase_if(m_endpoints, [endpoint](const auto& e) { return e.get() == endpoint; });
    }
    Wake();
  }

 private:
  Listener() : m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    std::thread([this] { Run(); }).detach();
  }

  void Wake() {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(m_wakeFd, &one, sizeof one);
  }

  void Run() {
    SetCurrentThreadName("CopyDataListen");
    std::vector<Connection> connections;
    for (;;) {
      std::vector<std::shared_ptr<State>> endpoints;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        endpoints = m_endpoints;
      }
      std::vector<pollfd> fds;
      fds.push_back({m_wakeFd, POLLIN, 0});
      for (const auto& endpoint : endpoints) {
        fds.push_back({endpoint->listenFd, POLLIN, 0});
      }
      for (const auto& connection : connections) {
        fds.push_back({connection.fd, POLLIN, 0});
      }
      if (::poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR) {
        continue;
      }
      if ((fds[0].revents & POLLIN) != 0) {
        uint64_t count = 0;
        [[maybe_unused]] ssize_t got = ::read(m_wakeFd, &count, sizeof count);
      }
      const auto now = std::chrono::steady_clock::now();
      std::vector<Connection> kept;
      for (size_t i = 0; i < connections.size(); ++i) {
        Connection& connection = connections[i];
        const short events = fds[1 + endpoints.size() + i].revents;
        if (connection.endpoint->closed || now - connection.acceptedAt > kIdleConnectionLimit) {
          ::close(connection.fd);
        } else if (events == 0 || !TakeFrame(connection)) {
          kept.push_back(connection);
        }
      }
      connections.swap(kept);
      for (size_t i = 0; i < endpoints.size(); ++i) {
        if ((fds[1 + i].revents & POLLIN) != 0) {
          AcceptAll(endpoints[i], &connections);
        }
      }
    }
  }

  static void AcceptAll(const std::shared_ptr<State>& endpoint, std::vector<Connection>* into) {
    for (int accepted = 0; accepted < kAcceptsPerRound; ++accepted) {
      const int fd = ::accept4(endpoint->listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) {
        if ((errno == EMFILE || errno == ENFILE) && !into->empty()) {
          Shed(*into, 0);  // room for the connections still waiting in the backlog
        } else if (errno == EMFILE || errno == ENFILE) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return;
      }
      ucred credentials{};
      socklen_t length = sizeof credentials;
      if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        ::close(fd);
        continue;
      }
      into->push_back({fd,
                       endpoint,
                       {credentials.pid, credentials.uid, credentials.gid},
                       std::chrono::steady_clock::now()});
      Bound(*into, credentials.pid);
    }
  }

  // Keeps what waits unread within bounds. The connections are in the order they came, so the
  // first of a process is its oldest.
  static void Bound(std::vector<Connection>& connections, pid_t newcomer) {
    size_t fromNewcomer = 0;
    for (const Connection& connection : connections) {
      fromNewcomer += connection.credentials.pid == newcomer ? 1 : 0;
    }
    for (size_t i = 0; fromNewcomer > kUnreadPerPeer && i < connections.size();) {
      if (connections[i].credentials.pid == newcomer) {
        Shed(connections, i);
        --fromNewcomer;
      } else {
        ++i;
      }
    }
    while (connections.size() > kUnreadInAll) {
      Shed(connections, 0);
    }
  }

  // Gives up a connection: a frame already waiting on it is taken now, never lost; one that has
  // none is closed.
  static void Shed(std::vector<Connection>& connections, size_t index) {
    Connection connection = connections[index];
    connections.erase(connections.begin() + static_cast<ptrdiff_t>(index));
    if (!TakeFrame(connection)) {
      ::close(connection.fd);
    }
  }

  // True when the connection is done with here (answered, closed or handed on).
  static bool TakeFrame(Connection& connection) {
    const int fd = connection.fd;
    uint8_t head[detail::kFrameHeaderSize];
    const ssize_t peeked = ::recv(fd, head, sizeof head, MSG_PEEK | MSG_DONTWAIT);
    if (peeked < 0 && (errno == EAGAIN || errno == EINTR)) {
      return false;
    }
    if (peeked <= 0) {  // closed before sending (a liveness probe) or broken
      ::close(fd);
      return true;
    }
    // The whole packet's length, learnt without reading it.
    const ssize_t total = ::recv(fd, nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
    const bool whole = peeked == static_cast<ssize_t>(sizeof head) && total >= peeked;
    const detail::FrameHeader header =
        whole ? detail::DecodeFrameHeader(head) : detail::FrameHeader{};
    std::optional<FrameRule> admitted;
    if (whole && static_cast<size_t>(total) == detail::kFrameHeaderSize + header.size &&
        connection.credentials.uid == ::getuid()) {
      admitted =
          connection.endpoint->checks.Admit(header.type, header.size, connection.credentials);
    }
    if (!admitted) {
      uint8_t discard = 0;
      [[maybe_unused]] ssize_t dropped = ::recv(fd, &discard, 1, MSG_TRUNC | MSG_DONTWAIT);
      SendReply(fd, detail::kReplyResult, 0);
      ::close(fd);
      return true;
    }
    auto delivery = std::make_shared<Delivery>();
    delivery->fd = fd;
    delivery->sender = connection.credentials;
    delivery->packet.resize(static_cast<size_t>(total));
    if (::recv(fd, delivery->packet.data(), delivery->packet.size(), MSG_DONTWAIT) != total) {
      return true;  // the delivery closes the connection
    }
    const std::span<const uint8_t> record(delivery->packet.data() + detail::kFrameHeaderSize,
                                          header.size);
    if (admitted->check && !admitted->check(record)) {
      SendReply(fd, detail::kReplyResult, 0);
      return true;
    }
    delivery->data = {header.type, header.size, header.size == 0 ? nullptr : record.data()};
    SendMessageAsync(
        connection.endpoint->window, WM_COPYDATA, header.wParam,
        reinterpret_cast<LParam>(&delivery->data),
        [delivery] {
          delivery->started = true;
          delivery->outerSender = detail::CurrentSenderSlot();
          detail::CurrentSenderSlot() = delivery->sender;
          SendReply(delivery->fd, detail::kReplyStarted, 0);
        },
        [delivery](std::optional<LResult> result) {
          if (delivery->started) {
            detail::CurrentSenderSlot() = delivery->outerSender;
          }
          if (result) {
            SendReply(delivery->fd, detail::kReplyResult, *result);
          }
        });
    return true;
  }

  std::mutex m_mutex;
  std::vector<std::shared_ptr<State>> m_endpoints;
  int m_wakeFd;
};

bool WriteClassEntry(const std::string& path, const std::string& className) {
  const std::string temporary = path + ".tmp";
  ::unlink(temporary.c_str());
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    return false;
  }
  const bool written =
      ::write(fd, className.data(), className.size()) == static_cast<ssize_t>(className.size());
  ::close(fd);
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<CopyDataEndpoint> CopyDataEndpoint::Open(WindowHandle window,
                                                         const std::string& className) {
  if (!IsWindow(window) || className.empty() || className.size() > 255 ||
      className.find_first_of(std::string("\0\n", 2)) != std::string::npos) {
    return nullptr;
  }
  std::optional<std::string> folder = WindowsDirectory();
  if (!folder) {
    return nullptr;
  }
  auto state = std::make_shared<State>();
  state->window = window;
  state->socketPath = *folder + "/" + std::to_string(window);
  state->classPath = state->socketPath + ".class";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (state->socketPath.size() >= sizeof address.sun_path) {
    return nullptr;
  }
  state->socketPath.copy(address.sun_path, state->socketPath.size());
  state->listenFd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (state->listenFd < 0) {
    return nullptr;
  }
  // Handles are unique among live processes, so an entry of this name is a dead one's.
  ::unlink(state->socketPath.c_str());
  if (::bind(state->listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return nullptr;
  }
  // Room for every peer's connections while the listener is busy with someone else's.
  if (::chmod(state->socketPath.c_str(), 0600) != 0 || ::listen(state->listenFd, SOMAXCONN) != 0 ||
      !WriteClassEntry(state->classPath, className)) {
    ::unlink(state->socketPath.c_str());
    return nullptr;
  }
  Listener::Instance().Add(state);
  return std::unique_ptr<CopyDataEndpoint>(new CopyDataEndpoint(std::move(state)));
}

CopyDataEndpoint::CopyDataEndpoint(std::shared_ptr<State> state) : m_state(std::move(state)) {}

CopyDataEndpoint::~CopyDataEndpoint() {
  ::unlink(m_state->classPath.c_str());
  ::unlink(m_state->socketPath.c_str());
  Listener::Instance().Remove(m_state.get());
}

detail::FrameChecks& CopyDataEndpoint::Checks() {
  return m_state->checks;
}

WindowHandle CopyDataEndpoint::Window() const {
  return m_state->window;
}

}  // namespace orvyn::platform
