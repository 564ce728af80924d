#pragma once
// Sending WM_COPYDATA to a window of another process, and finding such windows by class.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/ui/messages.h"

namespace orvyn::platform {

// How long a send waits on the receiving window (below).
inline constexpr uint32_t kDefaultCopyDataStartBoundMs = 5000;

// Sends one frame to the window's endpoint and returns the procedure's answer (dropped frames
// are answered 0). None at once when there is no such endpoint or its process is gone, and when
// the receiver dies while handling it. On Windows `boundMs` bounds the whole send: a receiver
// that does not answer within it (a hung one at once) fails it, wherever it holds the frame. On
// Linux it bounds the start: the send fails when the receiver's window thread does not start on
// the frame within it (on CurrentClock), and once started waits as long as the handling takes; a
// frame that surely never reached the window's thread (an endpoint too busy to take the
// connection, or one it gave up unread) is sent again within that bound. While it waits, the
// calling thread still serves messages sent to its own windows, so an answer sent back from
// inside the receiver's handler arrives. The record may be at most kFrameHardMaximum bytes.
std::optional<int64_t> SendCopyData(WindowHandle window, WParam wParam, const CopyDataStruct& data,
                                    uint32_t boundMs = kDefaultCopyDataStartBoundMs);

// The frames of one window of this process, sent from any thread. On Windows a receiver knows the
// sender only through the window that wParam names, so a frame given none names this window once
// it is known; on Linux, where the receiver learns every frame's sender from its connection, and
// before the window is known, wParam goes as given.
class CopyDataSender {
 public:
  // The window whose endpoint the process opened (copy_data_endpoint.h).
  void SetWindow(WindowHandle window) { m_window.store(window); }

  // SendCopyData above, of the record as a frame of the type.
  std::optional<int64_t> Send(WindowHandle target, WParam wParam, uint64_t type,
                              std::span<const uint8_t> record,
                              uint32_t boundMs = kDefaultCopyDataStartBoundMs) const;

 private:
  std::atomic<WindowHandle> m_window{NULL_WINDOW};
};

namespace detail {
// The wParam a frame from senderWindow goes out with, as CopyDataSender says.
WParam SenderWParam(WParam given, WindowHandle senderWindow);
}  // namespace detail

// The process behind a window that takes messages from other processes (GetWindowThreadProcessId;
// on Linux as its endpoint's listener reports it through SO_PEERCRED); none when nothing of this
// user listens there.
std::optional<pid_t> GetWindowProcessId(WindowHandle window);

// Whether the window is gone for good (IsWindow false, seen from another process): it has no
// endpoint, or the process behind its endpoint has ended. False while its process listens, busy
// or not, and when that cannot be told.
bool IsWindowGone(WindowHandle window);

// The newest live window registered under the class name (FindWindow with no title; on Windows
// the top one of the class, top-level windows before message-only ones); on Linux entries whose
// listener is gone are skipped. NULL_WINDOW when none.
WindowHandle FindWindow(const std::string& className);
// The same among the windows whose process `owner` accepts (the process the caller started, say):
// a window of the class in any other process is passed over.
WindowHandle FindWindow(const std::string& className, const std::function<bool(pid_t)>& owner);

}  // namespace orvyn::platform
