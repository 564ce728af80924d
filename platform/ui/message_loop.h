#pragma once
// The message loop of a thread. Each thread that owns windows has one GLib main context: the
// process's main thread uses GLib's default context (the one GTK runs on), every other thread
// its own, pushed as its thread-default context. Messages sent and posted to the thread's
// windows, its timers and, on the main thread, GTK's events are all served from it, also
// inside modal loops (boxes) that iterate the same context.
#include <cstdint>
#include <functional>

#include "platform/ui/messages.h"

namespace orvyn::platform {

// Serves the calling thread's messages until PostQuitMessage is called on it; returns the code
// given there (GetMessage/DispatchMessage until WM_QUIT).
int RunMessageLoop();

// A key press (WM_KEYDOWN) the loop has taken, before it is translated and dispatched.
struct KeyDownMessage {
  WindowHandle window;
  WParam wParam;
  LParam lParam;
};
// The same loop, offering each key press to `offerKeyDown` first: when that answers true the key
// was handled there and the message is dropped. On Linux key presses go from the toolkit straight
// to the focused widget and never through the thread's messages, so nothing is offered.
using KeyDownOffer = std::function<bool(const KeyDownMessage&)>;
int RunMessageLoop(const KeyDownOffer& offerKeyDown);

// Ends the calling thread's RunMessageLoop once the message being handled returns. A request
// made while no loop runs ends the next one at once.
void PostQuitMessage(int exitCode);
// True once PostQuitMessage was called and the loop has not ended yet.
bool IsQuitRequested();

// Serves everything that is ready on the calling thread's loop (sent and posted messages,
// due timers, window events) without waiting; true when something was served. The loop of a
// handler that waits for another thread's work (PeekMessage, dispatch, Sleep(1)).
bool PumpPendingMessages();

enum class ServeDuringWait {
  kSentMessages,  // only messages that other threads send to this thread's windows
  kEverything,    // the whole loop, as PumpPendingMessages
};

// Waits until `done` answers true, serving messages meanwhile; false when `timeoutMs` passed
// first (measured on CurrentClock, so tests can move it; kWaitForever waits without limit).
// `done` is asked again after each served message and at least every few milliseconds.
inline constexpr uint32_t kWaitForever = 0xFFFFFFFFu;
bool WaitWhileServing(const std::function<bool()>& done, uint32_t timeoutMs,
                      ServeDuringWait serve = ServeDuringWait::kSentMessages);

// Linux only. The same with a file descriptor: true when `fd` becomes ready for `events` (poll(2)
// bits), false on time-out. Only sent messages are served meanwhile. The waits of cross-process
// sends go through here so that a send that comes back in while one waits is still served.
bool WaitForFdServingSentMessages(int fd, short events, uint32_t timeoutMs);

}  // namespace orvyn::platform
