// The other process of the copy-data tests: serves a window of class "IpcTestPeer", or sends
// one frame and prints what came back. For the tests of whole programs it also plays a careless
// or hostile program of the same user: a window of another program's class that notes every
// frame it gets, and a flood of connections and frames against every window there is.
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/ipc/copy_data_endpoint.h"
#include "platform/ipc/runtime_directory.h"
#include "platform/ipc/send_copy_data.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"

using namespace orvyn::platform;

namespace {

int delivered = 0;

LResult PeerProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  if (message != WM_COPYDATA) {
    return DefWindowProc(window, message, wParam, lParam);
  }
  const auto* data = reinterpret_cast<const CopyDataStruct*>(lParam);
  delivered += data->dwData != 4;
  switch (data->dwData) {
    case 1: {  // two numbers, added
      uint32_t values[2];
      std::memcpy(values, data->lpData, sizeof values);
      return values[0] + values[1];
    }
    case 2: {  // asks the sender's window back from inside this handler
      const uint32_t value = 4;
      const CopyDataStruct back{3, sizeof value, &value};
      return SendCopyData(static_cast<WindowHandle>(wParam), 0, back).value_or(-100) + 1;
    }
    case 4:
      return delivered;  // the other frames delivered so far
    case 5:
      return CurrentCopyDataSender() ? CurrentCopyDataSender()->pid : -1;
    case 9:
      PostQuitMessage(0);
      return 0;
    default:
      return 0;
  }
}

int Serve(bool stuck, pid_t acceptedPid) {
  RegisterWindowClass({"IpcTestPeer", PeerProcedure});
  WindowCreation creation;
  creation.className = "IpcTestPeer";
  creation.parent = HWND_MESSAGE;
  const WindowHandle window = CreateWindow(creation);
  auto endpoint = CopyDataEndpoint::Open(window, "IpcTestPeer");
  if (!endpoint) {
    std::printf("failed\n");
    return 1;
  }
  endpoint->SetFrameRule(1, FrameRule::Exact(8));
  endpoint->SetFrameRule(2, FrameRule::Exact(0));
  if (acceptedPid != 0) {
    endpoint->AcceptOnlyProcess(acceptedPid);
  }
  std::printf("ready %u\n", window);
  std::fflush(stdout);
  if (stuck) {
    ::sleep(60);  // the window's thread never serves its queue
    return 0;
  }
  return RunMessageLoop();
}

std::string g_frameLog;

LResult NotingProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  if (message != WM_COPYDATA) {
    return DefWindowProc(window, message, wParam, lParam);
  }
  const auto* data = reinterpret_cast<const CopyDataStruct*>(lParam);
  std::ofstream(g_frameLog, std::ios::app) << data->dwData << "\n";
  return 0;
}

// A window of someone else's class that takes every frame of this user, notes its type and
// answers 0; it never ends by itself.
int ServeAs(const std::string& className, const std::string& log) {
  g_frameLog = log;
  RegisterWindowClass({className, NotingProcedure});
  WindowCreation creation;
  creation.className = className;
  creation.parent = HWND_MESSAGE;
  const WindowHandle window = CreateWindow(creation);
  auto endpoint = CopyDataEndpoint::Open(window, className);
  if (!endpoint) {
    std::printf("failed\n");
    return 1;
  }
  std::printf("ready %u\n", window);
  std::fflush(stdout);
  return RunMessageLoop();
}

volatile sig_atomic_t g_stop = 0;

int Connect(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Until SIGTERM: against every window of the runtime folder, as many idle connections held as
// it will take (up to `held` each) and frames of a forged report sent as fast as they go, each
// on a connection of its own that is dropped at once. Writes what it did to `stats` at the end.
int Flood(size_t held, const std::string& stats) {
  ::signal(SIGTERM, [](int) { g_stop = 1; });
  rlimit limit{};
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
        if (state.revents != 0) {
          ::close(state.fd);
        } else {
          kept.push_back(state.fd);
        }
      }
      open.swap(kept);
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

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "clock") {  // how far its tick and the real clock move over a sleep of ten seconds
    const uint32_t before = GetTickCount32();
    const auto realBefore = std::chrono::steady_clock::now();
    DefaultSystemSleeper().SleepMs(10000);
    const auto realMs = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - realBefore);
    std::printf("ticks %u real %lld\n", GetTickCount32() - before,
                static_cast<long long>(realMs.count()));
    return 0;
  }
  if ((mode == "serve" || mode == "stuck") && argc == 3) {
    return Serve(mode == "stuck", static_cast<pid_t>(std::atoi(argv[2])));
  }
  if (mode == "serve-as" && argc == 4) {
    return ServeAs(argv[2], argv[3]);
  }
  if (mode == "flood" && argc == 4) {
    return Flood(static_cast<size_t>(std::atoi(argv[2])), argv[3]);
  }
  if (mode == "send" && argc == 5) {
    std::vector<uint8_t> bytes(static_cast<size_t>(std::atoi(argv[4])), 1);
    const CopyDataStruct data{std::strtoull(argv[3], nullptr, 10),
                              static_cast<uint32_t>(bytes.size()), bytes.data()};
    const auto result =
        SendCopyData(static_cast<WindowHandle>(std::strtoul(argv[2], nullptr, 10)), 0, data);
    if (result) {
      std::printf("result %lld\n", static_cast<long long>(*result));
    } else {
      std::printf("failed\n");
    }
    return 0;
  }
  return 2;
}
