#include "platform/ipc/send_copy_data.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/core/clock.h"
#include "platform/ipc/copy_data_endpoint.h"
#include "platform/ipc/copy_data_wire.h"
#include "platform/ipc/runtime_directory.h"
#include "platform/ui/message_loop.h"

namespace orvyn::platform {
namespace {

// An owned socket descriptor.
class Socket {
 public:
  explicit Socket(int fd) : m_fd(fd) {}
  ~Socket() {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return m_fd; }

 private:
  int m_fd;
};

// A connected socket to the window's endpoint, or -1 when nothing listens there; then `error`
// (when given) holds why: ENOENT when there is no endpoint, ECONNREFUSED when its process is gone.
int ConnectTo(WindowHandle window, int* error = nullptr) {
  auto fail = [error](int why) {
    if (error != nullptr) {
      *error = why;
    }
    return -1;
  };
  if (window == NULL_WINDOW) {
    return fail(ENOENT);
  }
  std::optional<std::string> folder = WindowsDirectory();
  if (!folder) {
    return fail(EACCES);
  }
  const std::string path = *folder + "/" + std::to_string(window);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    return fail(ENAMETOOLONG);
  }
  path.copy(address.sun_path, path.size());
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    return fail(errno);
  }
  // A full backlog (EAGAIN) means a listener that has stopped taking connections.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int why = errno;
    ::close(fd);
    return fail(why);
  }
  return fd;
}

enum class ReplyRead { kStarted, kResult, kFailed };

ReplyRead ReadReply(int fd, int64_t* value) {
  uint8_t packet[detail::kReplySize];
  const ssize_t got = ::recv(fd, packet, sizeof packet, MSG_DONTWAIT);
  if (got != static_cast<ssize_t>(sizeof packet)) {
    return ReplyRead::kFailed;
  }
  uint32_t kind = 0;
  std::memcpy(&kind, packet, 4);
  std::memcpy(value, packet + 8, 8);
  if (kind == detail::kReplyStarted) {
    return ReplyRead::kStarted;
  }
  return kind == detail::kReplyResult ? ReplyRead::kResult : ReplyRead::kFailed;
}

}  // namespace

std::optional<int64_t> SendCopyData(WindowHandle window, WParam wParam, const CopyDataStruct& data,
                                    uint32_t startBoundMs) {
  if (data.cbData > kFrameHardMaximum || (data.cbData != 0 && data.lpData == nullptr)) {
    return std::nullopt;
  }
  Socket connection(ConnectTo(window));
  if (connection.fd() < 0) {
    return std::nullopt;
  }
  ucred peer{};
  socklen_t length = sizeof peer;
  if (::getsockopt(connection.fd(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
      peer.uid != ::getuid()) {
    return std::nullopt;
  }
  uint8_t head[detail::kFrameHeaderSize];
  detail::EncodeFrameHeader({data.dwData, wParam, data.cbData}, head);
  iovec parts[2] = {{head, sizeof head}, {const_cast<void*>(data.lpData), data.cbData}};
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = data.cbData == 0 ? 1 : 2;
  if (::sendmsg(connection.fd(), &message, MSG_NOSIGNAL) !=
      static_cast<ssize_t>(sizeof head + data.cbData)) {
    return std::nullopt;
  }

  Clock& clock = CurrentClock();
  const uint32_t start = clock.TickCount();
  bool started = false;
  for (;;) {
    uint32_t wait = kWaitForever;
    if (!started) {
      const uint32_t elapsed = clock.TickCount() - start;
      if (elapsed >= startBoundMs) {
        return std::nullopt;
      }
      wait = startBoundMs - elapsed;
    }
    if (!WaitForFdServingSentMessages(connection.fd(), POLLIN, wait)) {
      continue;  // the bound is looked at again above
    }
    int64_t value = 0;
    switch (ReadReply(connection.fd(), &value)) {
      case ReplyRead::kStarted:
        started = true;
        break;
      case ReplyRead::kResult:
        return value;
      case ReplyRead::kFailed:
        return std::nullopt;
    }
  }
}

std::optional<pid_t> GetWindowProcessId(WindowHandle window) {
  // Connecting without a frame is a probe: the listener drops it unanswered.
  Socket connection(ConnectTo(window));
  if (connection.fd() < 0) {
    return std::nullopt;
  }
  ucred peer{};
  socklen_t length = sizeof peer;
  if (::getsockopt(connection.fd(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
      peer.uid != ::getuid() || peer.pid <= 0) {
    return std::nullopt;
  }
  return peer.pid;
}

bool IsWindowGone(WindowHandle window) {
  int error = 0;
  const Socket connection(ConnectTo(window, &error));
  return connection.fd() < 0 && (error == ENOENT || error == ECONNREFUSED || error == ENOTDIR);
}

WindowHandle FindWindow(const std::string& className) {
  std::optional<std::string> folder = WindowsDirectory();
  if (!folder) {
    return NULL_WINDOW;
  }
  DIR* directory = ::opendir(folder->c_str());
  if (directory == nullptr) {
    return NULL_WINDOW;
  }
  WindowHandle best = NULL_WINDOW;
  timespec bestTime{};
  const std::string suffix = ".class";
  while (const dirent* entry = ::readdir(directory)) {
    const std::string name = entry->d_name;
    if (name.size() <= suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    const std::string number = name.substr(0, name.size() - suffix.size());
    char* end = nullptr;
    const unsigned long handle = std::strtoul(number.c_str(), &end, 10);
    if (*end != '\0' || handle == 0 || handle > 0xFFFFFFFFul) {
      continue;
    }
    const int fd = ::openat(::dirfd(directory), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
      continue;
    }
    char text[257];
    const ssize_t got = ::read(fd, text, sizeof text);
    struct stat info {};
    const bool known = ::fstat(fd, &info) == 0;
    ::close(fd);
    if (!known || got != static_cast<ssize_t>(className.size()) ||
        className.compare(0, className.size(), text, static_cast<size_t>(got)) != 0) {
      continue;
    }
    const bool newer =
        best == NULL_WINDOW || info.st_mtim.tv_sec > bestTime.tv_sec ||
        (info.st_mtim.tv_sec == bestTime.tv_sec && info.st_mtim.tv_nsec > bestTime.tv_nsec);
    if (!newer) {
      continue;
    }
    const int probe = ConnectTo(static_cast<WindowHandle>(handle));
    if (probe < 0) {
      continue;  // stale: its process is gone
    }
    ::close(probe);
    best = static_cast<WindowHandle>(handle);
    bestTime = info.st_mtim;
  }
  ::closedir(directory);
  return best;
}

}  // namespace orvyn::platform
