// The other process of the copy-data tests: serves a window of class "IpcTestPeer", or sends
// one frame and prints what came back. For the tests of whole programs it also plays a careless
// or hostile program of the same user: a window of another program's class that notes every
// frame it gets, a flood of connections and frames against every window there is, and entries of
// a class that are no window's.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/clock.h"
#include "platform/ipc/copy_data_endpoint.h"
#include "platform/ipc/send_copy_data.h"
#include "platform/ipc/tests/peer_flood.h"
#include "platform/ipc/tests/peer_squat.h"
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
    case 2: {  // asks the sender's window back from inside this handler, naming its own
      const uint32_t value = 4;
      const CopyDataStruct back{3, sizeof value, &value};
      return SendCopyData(static_cast<WindowHandle>(wParam), window, back).value_or(-100) + 1;
    }
    case 4:
      return delivered;  // the other frames delivered so far
    case 5:
      return CurrentCopyDataSender() ? CurrentCopyDataSender()->pid : -1;
    case 6:  // held far longer than any sender's bound
      std::this_thread::sleep_for(std::chrono::seconds(30));
      return 6;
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
    std::this_thread::sleep_for(std::chrono::seconds(60));  // the window's thread never serves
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

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "clock") {  // how far its clocks and the real one move over a sleep of ten seconds
    const uint32_t before = GetTickCount32();
    const uint64_t microBefore = QueryMicroseconds();
    const auto realBefore = std::chrono::steady_clock::now();
    DefaultSystemSleeper().SleepMs(10000);
    const auto realMs = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - realBefore);
    const uint32_t ticks = GetTickCount32() - before;
    const uint64_t micro = QueryMicroseconds() - microBefore;
    std::printf("ticks %u micro %llu real %lld\n", ticks, static_cast<unsigned long long>(micro),
                static_cast<long long>(realMs.count()));
    return 0;
  }
  if ((mode == "serve" || mode == "stuck") && argc == 3) {
    return Serve(mode == "stuck", static_cast<pid_t>(std::atoi(argv[2])));
  }
  if (mode == "serve-as" && argc == 4) {
    return ServeAs(argv[2], argv[3]);
  }
  if (mode == "squat" && argc == 5) {
    return Squat(argv[2], static_cast<size_t>(std::atoi(argv[3])),
                 static_cast<size_t>(std::atoi(argv[4])));
  }
  if (mode == "flood" && argc == 4) {
    return Flood(static_cast<size_t>(std::atoi(argv[2])), argv[3]);
  }
  if (mode == "send" && (argc == 5 || argc == 6)) {
    // send <window> <type> <size> [the window named as the sender, else none]
    std::vector<uint8_t> bytes(static_cast<size_t>(std::atoi(argv[4])), 1);
    const CopyDataStruct data{std::strtoull(argv[3], nullptr, 10),
                              static_cast<uint32_t>(bytes.size()), bytes.data()};
    const WParam named = argc == 6 ? std::strtoull(argv[5], nullptr, 10) : 0;
    const auto result =
        SendCopyData(static_cast<WindowHandle>(std::strtoul(argv[2], nullptr, 10)), named, data);
    if (result) {
      std::printf("result %lld\n", static_cast<long long>(*result));
    } else {
      std::printf("failed\n");
    }
    return 0;
  }
  return 2;
}
