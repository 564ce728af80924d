#pragma once
// A test's side of plain-http exchanges with a server on 127.0.0.1, and large request bodies
// against it: several posts at once, each body streamed from a small buffer so that only the
// server could come to hold them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace orvyn::tools::testing {

// A socket connected to 127.0.0.1:port, or -1.
inline int ConnectToLoopback(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The status line of the answer to one plain-http post of `size` bytes to 127.0.0.1:port; empty
// when none came. The body is sent while the answer is read, so a server that answers early
// and closes is seen as it answered.
inline std::string PostLargeBody(std::uint16_t port, const std::string& target,
                                 std::uint64_t size) {
  const int fd = ConnectToLoopback(port);
  std::string received;
  if (fd >= 0) {
    const std::string head = "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                             std::to_string(size) + "\r\n\r\n";
    std::string pending = head;
    std::uint64_t left = size;
    const std::string piece(64 * 1024, 'p');
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool sending = true;
    while (std::chrono::steady_clock::now() < deadline) {
      if (sending && pending.empty() && left > 0) {
        const std::size_t next =
            static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
        pending.assign(piece, 0, next);
        left -= next;
      }
      if (sending && pending.empty() && left == 0)
        sending = false;
      pollfd entry{fd, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
      if (::poll(&entry, 1, 50) <= 0)
        continue;
      if ((entry.revents & POLLIN) != 0) {
        char buffer[4096];
        const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
        if (got <= 0)
          break;
        received.append(buffer, static_cast<std::size_t>(got));
        continue;
      }
      if ((entry.revents & POLLOUT) != 0) {
        const ssize_t sent =
            ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno != EAGAIN && errno != EINTR)
          sending = false;
        else if (sent > 0)
          pending.erase(0, static_cast<std::size_t>(sent));
      } else if ((entry.revents & (POLLERR | POLLHUP)) != 0) {
        break;
      }
    }
    ::close(fd);
  }
  return received.substr(0, received.find("\r\n"));
}

// `count` such posts at once; the status line of each answer.
inline std::vector<std::string> PostLargeBodies(std::uint16_t port, const std::string& target,
                                                std::size_t count, std::uint64_t size) {
  std::vector<std::string> statuses(count);
  std::vector<std::thread> posts;
  for (std::size_t i = 0; i < count; ++i)
    posts.emplace_back([&, i] { statuses[i] = PostLargeBody(port, target, size); });
  for (std::thread& post : posts)
    post.join();
  return statuses;
}

}  // namespace orvyn::tools::testing
