/*
 * Builds lines from the bytes NextByte delivers, either by waiting for them or by polling between
 * the thread's own messages.
 */
#include "platform/ipc/tests/peer_process.h"

#include <chrono>

#include "platform/ui/message_loop.h"

namespace orvyn::platform {

std::string Peer::ReadLine() {
  std::string line;
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kPeerLineBoundMs)) {
    // Waits in steps of 100 ms so the overall bound is checked even while the peer is silent.
    const int next = NextByte(100);
    if (next == kEnded || next == '\n')
      break;
    if (next != kNoByte && next != '\r')  // Windows ends its printed lines with "\r\n"
      line += static_cast<char>(next);
  }
  return line;
}

std::string Peer::ReadLineServing() {
  std::string line;
  bool ended = false;
  WaitWhileServing(
      [&] {
        // Takes only what is already there: a blocking read would keep this thread from serving
        // its windows.
        for (int next = NextByte(0); !ended && next != kNoByte; next = NextByte(0)) {
          ended = next == '\n' || next == kEnded;
          if (!ended && next != '\r')
            line += static_cast<char>(next);
        }
        return ended;
      },
      kPeerLineBoundMs);
  return line;
}

WindowHandle Peer::WaitReady() {
  const std::string line = ReadLine();
  // "ready 42" gives 42; "failed" or an empty line gives NULL_WINDOW.
  return line.rfind("ready ", 0) == 0 ? static_cast<WindowHandle>(std::stoul(line.substr(6)))
                                      : NULL_WINDOW;
}

}  // namespace orvyn::platform
