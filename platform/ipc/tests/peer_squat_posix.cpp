/*
 * Places sockets and class entries under handles derived from this process's pid, then sleeps
 * while holding them. For each window the socket listens before its class entry is written, so
 * whoever finds the entry finds a listener too. The descriptors are left open on purpose, as the
 * listeners must last as long as the process.
 */
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "platform/ipc/runtime_directory.h"
#include "platform/ipc/tests/peer_squat.h"

using namespace orvyn::platform;

namespace {

// Handles of this process that no window of it takes (its serials count up from 1).
uint32_t SquatHandle(size_t index) {
  // The pid's low 22 bits sit above a 10-bit number counted down from 1023: pid 5 gives 6143 for
  // index 0 and 6142 for index 1. An index above 1023 would spill into the pid's bits.
  return ((static_cast<uint32_t>(::getpid()) & 0x3FFFFFu) << 10) |
         (1023u - static_cast<uint32_t>(index));
}

int Listen(const std::string& path, int backlog) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, backlog) != 0) {
    return -1;
  }
  return fd;
}

// Connects without waiting until the listener's queue takes no more.
void FillQueue(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  // Even a backlog of 0 lets Linux queue a connection, so sockets are added until one is refused;
  // 64 only bounds the loop.
  for (int i = 0; i < 64; ++i) {
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      if (fd >= 0)
        ::close(fd);
      return;
    }
  }
}

// A class entry dated a day ahead: the newest there is, looked at first.
bool WriteNewestEntry(const std::string& path, const std::string& className) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  const bool written =
      ::write(fd, className.data(), className.size()) == static_cast<ssize_t>(className.size());
  timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  // Dated after the write, which would otherwise set the modification time back to now.
  times[0].tv_sec += 24 * 3600;
  times[1] = times[0];
  const bool dated = ::futimens(fd, times) == 0;
  ::close(fd);
  return written && dated;
}

}  // namespace

int Squat(const std::string& className, size_t full, size_t queuing) {
  const std::optional<std::string> folder = WindowsDirectory();
  if (!folder)
    return 1;
  size_t index = 0;
  for (size_t i = 0; i < full + queuing; ++i, ++index) {
    const std::string path = *folder + "/" + std::to_string(SquatHandle(index));
    const bool isFull = i < full;
    if (Listen(path, isFull ? 0 : SOMAXCONN) < 0 || !WriteNewestEntry(path + ".class", className))
      return 1;
    if (isFull)
      FillQueue(path);
  }
  // The index has moved past the windows: with two full and one queuing they use 0 to 2, and the
  // FIFO gets 3.
  const std::string fifo = *folder + "/" + std::to_string(SquatHandle(index)) + ".class";
  if (::mkfifo(fifo.c_str(), 0600) != 0)
    return 1;
  std::printf("squatting\n");
  std::fflush(stdout);
  // pause returns after a handled signal, hence the loop.
  for (;;)
    ::pause();
}
