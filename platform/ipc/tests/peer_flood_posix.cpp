/*
 * Presses on the windows' sockets round after round until a signal sets the stop flag. A round
 * rescans the folder when due, then for each known path drops connections that show activity, tops
 * up the held ones and sends short-lived frames. The map from path to held descriptors carries the
 * state between rounds, and the counters are written out after the last one.
 */
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ipc/runtime_directory.h"
#include "platform/ipc/tests/peer_flood.h"

using namespace orvyn::platform;

namespace {

volatile sig_atomic_t g_stop = 0;

int Connect(const std::string& path) {
  // The zeroed address and a copy that stops one byte short of the array keep the path terminated;
  // a longer path is cut.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  // Non-blocking, so that a full backlog fails the connect at once instead of stalling the round.
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int Flood(size_t held, const std::string& stats) {
  ::signal(SIGTERM, [](int) { g_stop = 1; });
  rlimit limit{};
  // Each held connection costs a descriptor, so the soft limit is raised to the hard one.
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  const std::optional<std::string> folder = WindowsDirectory();
  if (!folder) {
    return 1;
  }
  std::printf("flooding\n");
  std::fflush(stdout);
  std::map<std::string, std::vector<int>> targets;
  uint64_t connections = 0;
  uint64_t frames = 0;
  size_t mostHeld = 0;
  auto lastScan = std::chrono::steady_clock::time_point();
  while (g_stop == 0) {
    if (std::chrono::steady_clock::now() - lastScan > std::chrono::milliseconds(20)) {
      lastScan = std::chrono::steady_clock::now();
      if (DIR* directory = ::opendir(folder->c_str())) {
        while (const dirent* entry = ::readdir(directory)) {
          const std::string name = entry->d_name;
          // A name such as "123.class" is passed over, and a path already known keeps its
          // connections.
          if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) {
            targets.try_emplace(*folder + "/" + name);
          }
        }
        ::closedir(directory);
      }
    }
    size_t heldNow = 0;
    for (auto& [path, open] : targets) {
      // What the other side closed is opened again.
      std::vector<pollfd> states;
      for (const int fd : open) {
        states.push_back({fd, POLLIN, 0});
      }
      ::poll(states.data(), states.size(), 0);
      std::vector<int> kept;
      for (const pollfd& state : states) {
        // poll reports hang-ups and errors without being asked; a connection with data to read is
        // dropped as well.
        if (state.revents != 0) {
          ::close(state.fd);
        } else {
          kept.push_back(state.fd);
        }
      }
      open.swap(kept);
      // With `held` at 1200 and nothing dropped or refused, a window fills over three rounds: 500,
      // 500, then 200.
      for (int i = 0; i < 500 && open.size() < held; ++i) {
        const int fd = Connect(path);
        if (fd < 0) {
          break;
        }
        open.push_back(fd);
        ++connections;
      }
      uint8_t frame[20 + 16] = {};
      frame[0] = 12;  // an install progress report, from someone who is not the updater
      frame[16] = 16;
      for (int i = 0; i < 200; ++i) {
        const int fd = Connect(path);
        if (fd < 0) {
          break;
        }
        // A failed send gives -1, which compares as a huge unsigned value and so is not counted.
        if (::send(fd, frame, sizeof frame, MSG_NOSIGNAL | MSG_DONTWAIT) == sizeof frame) {
          ++frames;
        }
        ::close(fd);
      }
      heldNow += open.size();
    }
    mostHeld = std::max(mostHeld, heldNow);
  }
  std::ofstream(stats) << "connections " << connections << "\nframes " << frames << "\nheld "
                       << mostHeld << "\n";
  return 0;
}
