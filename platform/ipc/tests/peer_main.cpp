// The other process of the copy-data tests: serves a window of class "IpcTestPeer", or sends
// one frame and prints what came back.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/ipc/copy_data_endpoint.h"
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

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "clock") {  // how far the tick moves over a sleep of two seconds
    const uint32_t before = GetTickCount32();
    DefaultSystemSleeper().SleepMs(2000);
    std::printf("ticks %u\n", GetTickCount32() - before);
    return 0;
  }
  if ((mode == "serve" || mode == "stuck") && argc == 3) {
    return Serve(mode == "stuck", static_cast<pid_t>(std::atoi(argv[2])));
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
