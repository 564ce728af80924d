#include "platform/ipc/send_copy_data.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/clock.h"
#include "platform/ipc/copy_data_endpoint.h"
#include "platform/ipc/copy_data_wire.h"
#include "platform/ipc/runtime_directory.h"
#include "platform/ui/message_loop.h"

namespace orvyn::platform {
namespace {

// An owned descriptor (a socket, a class entry).
class Descriptor {
 public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd() const { return m_fd; }

 private:
  int m_fd;
};

// A moment of real time in which the calling thread serves messages sent to its windows, whatever
// clock a test has installed.
void PauseServing() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
  WaitWhileServing([&] { return std::chrono::steady_clock::now() >= until; }, kWaitForever);
}

enum class Connect { kConnected, kBusy, kAbsent };

// How long one connection attempt waits in the queue of a full backlog before the calling thread
// serves its own messages again.
constexpr uint32_t kQueueWaitMs = 20;

// One attempt at a connected socket to the window's endpoint, waiting up to `waitMs` in the
// system's queue while its backlog is full (woken as soon as the listener takes one). kBusy: it
// stayed full (the listener is there but others got in first); kAbsent: nothing listens there, and
// `error` (when given) holds why: ENOENT when there is no endpoint, ECONNREFUSED when its process
// is gone.
Connect TryConnect(WindowHandle window, int& fd, uint32_t waitMs, int* error = nullptr) {
  fd = -1;
  auto absent = [error](int why) {
    if (error != nullptr) {
      *error = why;
    }
    return Connect::kAbsent;
  };
  if (window == NULL_WINDOW) {
    return absent(ENOENT);
  }
  std::optional<std::string> folder = WindowsDirectory();
  if (!folder) {
    return absent(EACCES);
  }
  const std::string path = *folder + "/" + std::to_string(window);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    return absent(ENAMETOOLONG);
  }
  path.copy(address.sun_path, path.size());
  const int socket =
      ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | (waitMs == 0 ? SOCK_NONBLOCK : 0), 0);
  if (socket < 0) {
    return absent(errno);
  }
  const timeval wait{static_cast<time_t>(waitMs / 1000),
                     static_cast<suseconds_t>(waitMs % 1000 * 1000)};
  if (waitMs != 0) {
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  }
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int why = errno;
    ::close(socket);
    // A wait cut short by a signal is no answer either.
    return why == EAGAIN || why == EINTR ? Connect::kBusy : absent(why);
  }
  fd = socket;
  return Connect::kConnected;
}

// A connected socket, tried again while the endpoint is busy until `boundMs` (on CurrentClock)
// have passed since `start`; -1 when nothing listens there or it stayed busy.
int ConnectTo(WindowHandle window, uint32_t start, uint32_t boundMs) {
  Clock& clock = CurrentClock();
  for (;;) {
    int fd = -1;
    const Connect result = TryConnect(window, fd, kQueueWaitMs);
    if (result != Connect::kBusy) {
      return fd;
    }
    if (clock.TickCount() - start >= boundMs) {
      return -1;
    }
    PauseServing();
  }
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

enum class Outcome { kAnswered, kNotDelivered, kFailed };

struct Attempt {
  Outcome outcome = Outcome::kFailed;
  int64_t value = 0;
};

// One connection, one frame: the answer; kNotDelivered when the frame surely did not reach the
// window's thread; kFailed when the peer is gone, refused, died while handling it, or did not
// start on it within the bound.
Attempt SendOnce(WindowHandle window, WParam wParam, const CopyDataStruct& data, uint32_t start,
                 uint32_t startBoundMs) {
  Descriptor connection(ConnectTo(window, start, startBoundMs));
  if (connection.fd() < 0) {
    return {};
  }
  ucred peer{};
  socklen_t length = sizeof peer;
  if (::getsockopt(connection.fd(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
      peer.uid != ::getuid()) {
    return {};
  }
  uint8_t head[detail::kFrameHeaderSize];
  detail::EncodeFrameHeader({data.dwData, wParam, data.cbData}, head);
  iovec parts[2] = {{head, sizeof head}, {const_cast<void*>(data.lpData), data.cbData}};
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = data.cbData == 0 ? 1 : 2;
  if (::sendmsg(connection.fd(), &message, MSG_NOSIGNAL) !=
      static_cast<ssize_t>(sizeof head + data.cbData)) {
    return {Outcome::kNotDelivered};
  }

  Clock& clock = CurrentClock();
  bool started = false;
  for (;;) {
    uint32_t wait = kWaitForever;
    if (!started) {
      const uint32_t elapsed = clock.TickCount() - start;
      if (elapsed >= startBoundMs) {
        return {};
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
        return {Outcome::kAnswered, value};
      case ReplyRead::kFailed:
        // Closed before the window's thread took the frame: it was never handled.
        return {started ? Outcome::kFailed : Outcome::kNotDelivered};
    }
  }
}

// The process whose listener a connected socket reached (SO_PEERCRED, known from the connection
// alone: nothing is sent); none for a socket that is not connected or another user's listener.
std::optional<pid_t> ListenerProcess(int fd) {
  ucred peer{};
  socklen_t length = sizeof peer;
  if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
      peer.uid != ::getuid() || peer.pid <= 0) {
    return std::nullopt;
  }
  return peer.pid;
}

// How long one FindWindow may look through the folder (on CurrentClock), and how many of its
// entries it reads at most: the folder is anyone's of this user to fill.
constexpr uint32_t kFindWindowBoundMs = 250;
constexpr size_t kMostFolderEntries = 65536;
// A class entry holds the class name alone; one longer than this is no class we look for.
constexpr size_t kClassEntryMaximum = 256;

struct Candidate {
  WindowHandle handle;
  timespec registered;
};

// The class entries ("<handle>.class") that name the class, with the time each was written. Only
// regular files are read, each opened without waiting (a FIFO or a device in the folder holds
// nothing up) and without following links.
std::vector<Candidate> ReadClassEntries(const std::string& folder, const std::string& className,
                                        const std::function<bool()>& overdue) {
  std::vector<Candidate> candidates;
  DIR* directory = ::opendir(folder.c_str());
  if (directory == nullptr) {
    return candidates;
  }
  const std::string suffix = ".class";
  size_t seen = 0;
  while (const dirent* entry = ::readdir(directory)) {
    if (++seen > kMostFolderEntries || (seen % 64 == 0 && overdue())) {
      break;
    }
    const std::string name = entry->d_name;
    if (name.size() <= suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 ||
        (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)) {
      continue;
    }
    const std::string number = name.substr(0, name.size() - suffix.size());
    char* end = nullptr;
    const unsigned long handle = std::strtoul(number.c_str(), &end, 10);
    if (*end != '\0' || handle == 0 || handle > 0xFFFFFFFFul) {
      continue;
    }
    const int fd = ::openat(::dirfd(directory), name.c_str(),
                            O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
      continue;
    }
    const Descriptor file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      continue;
    }
    char text[kClassEntryMaximum + 1];
    const ssize_t got = ::read(fd, text, sizeof text);
    if (got == static_cast<ssize_t>(className.size()) &&
        className.compare(0, className.size(), text, static_cast<size_t>(got)) == 0) {
      candidates.push_back({static_cast<WindowHandle>(handle), info.st_mtim});
    }
  }
  ::closedir(directory);
  return candidates;
}

}  // namespace

WParam detail::SenderWParam(WParam given, WindowHandle) {
  return given;
}

std::optional<int64_t> SendCopyData(WindowHandle window, WParam wParam, const CopyDataStruct& data,
                                    uint32_t startBoundMs) {
  if (data.cbData > kFrameHardMaximum || (data.cbData != 0 && data.lpData == nullptr)) {
    return std::nullopt;
  }
  Clock& clock = CurrentClock();
  const uint32_t start = clock.TickCount();
  // A frame that never reached the window's thread (the endpoint too busy to take the connection,
  // or one given up before its frame was read) is sent again within the bound: a report the
  // peer must not lose is not lost to a crowd of others.
  for (;;) {
    switch (const Attempt attempt = SendOnce(window, wParam, data, start, startBoundMs);
            attempt.outcome) {
      case Outcome::kAnswered:
        return attempt.value;
      case Outcome::kFailed:
        return std::nullopt;
      case Outcome::kNotDelivered:
        if (clock.TickCount() - start >= startBoundMs) {
          return std::nullopt;
        }
        PauseServing();
        break;
    }
  }
}

std::optional<pid_t> GetWindowProcessId(WindowHandle window) {
  // Connecting without a frame is a probe: the listener drops it unanswered.
  const Descriptor connection(
      ConnectTo(window, CurrentClock().TickCount(), kDefaultCopyDataStartBoundMs));
  return ListenerProcess(connection.fd());
}

bool IsWindowGone(WindowHandle window) {
  int error = 0;
  int fd = -1;
  if (TryConnect(window, fd, 0, &error) != Connect::kAbsent) {
    const Descriptor connection(fd);
    return false;
  }
  return error == ENOENT || error == ECONNREFUSED || error == ENOTDIR;
}

WindowHandle FindWindow(const std::string& className) {
  return FindWindow(className, nullptr);
}

WindowHandle FindWindow(const std::string& className, const std::function<bool(pid_t)>& owner) {
  std::optional<std::string> folder = WindowsDirectory();
  if (!folder) {
    return NULL_WINDOW;
  }
  Clock& clock = CurrentClock();
  const uint32_t start = clock.TickCount();
  const auto overdue = [&] { return clock.TickCount() - start >= kFindWindowBoundMs; };
  std::vector<Candidate> candidates = ReadClassEntries(*folder, className, overdue);
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.registered.tv_sec != b.registered.tv_sec ? a.registered.tv_sec > b.registered.tv_sec
                                                      : a.registered.tv_nsec > b.registered.tv_nsec;
  });
  // The newest is always asked; the others only while the search is within its bound.
  for (size_t i = 0; i < candidates.size() && (i == 0 || !overdue()); ++i) {
    const WindowHandle handle = candidates[i].handle;
    int probe = -1;
    const Connect state = TryConnect(handle, probe, 0);
    const Descriptor connection(probe);
    if (!owner) {
      // A listener too busy to take one more connection is there all the same; a gone one (a
      // killed process leaves its entries behind) refuses.
      if (state != Connect::kAbsent) {
        return handle;
      }
      continue;
    }
    // The peer's own listener takes connections as they come: one that does not at once is not
    // the peer, and the caller (a window's thread) never waits on it.
    const std::optional<pid_t> process = ListenerProcess(connection.fd());
    if (process && owner(*process)) {
      return handle;
    }
  }
  return NULL_WINDOW;
}

}  // namespace orvyn::platform
