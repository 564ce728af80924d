#include "platform/ui/message_loop.h"

#include "platform/core/clock.h"
#include "platform/ui/hwnd.h"
#include "platform/ui/messages.h"
#include "platform/ui/wait_slice.h"
#include "platform/ui/win32_api.h"

namespace orvyn::platform {
namespace {

// A bound on one pump, so messages that keep coming cannot hold it.
constexpr int kMaxMessagesPerPump = 256;

// The quit request is the thread's own, not the system's WM_QUIT: the loop ends after the
// message that asked, even with more messages waiting (the system's would wait for them).
struct LoopState {
  bool quitRequested = false;
  int quitCode = 0;
};
thread_local LoopState t_loop;

void Dispatch(MSG& message) {
  if (message.message == WM_QUIT) {
    return;  // only PostQuitMessage below ends our loops
  }
  ::TranslateMessage(&message);
  ::DispatchMessageW(&message);
}

bool DispatchReady() {
  bool any = false;
  MSG message;
  for (int i = 0; i < kMaxMessagesPerPump && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
       ++i) {
    any = true;
    Dispatch(message);
  }
  return any;
}

// The system runs the sends waiting for this thread while it looks; nothing posted is taken.
void ServeSentMessages() {
  MSG message;
  ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

}  // namespace

int RunMessageLoop() {
  return RunMessageLoop(KeyDownOffer());
}

int RunMessageLoop(const KeyDownOffer& offerKeyDown) {
  while (!t_loop.quitRequested) {
    MSG message;
    if (::GetMessageW(&message, nullptr, 0, 0) == -1) {
      break;
    }
    if (message.message == WM_KEYDOWN && offerKeyDown &&
        offerKeyDown(KeyDownMessage{FromNativeWindow(message.hwnd),
                                    static_cast<WParam>(message.wParam),
                                    static_cast<LParam>(message.lParam)})) {
      continue;
    }
    Dispatch(message);
  }
  t_loop.quitRequested = false;
  return t_loop.quitCode;
}

void PostQuitMessage(int exitCode) {
  t_loop.quitRequested = true;
  t_loop.quitCode = exitCode;
  // A request made inside a send that GetMessageW serves must still bring the loop round.
  ::PostThreadMessageW(::GetCurrentThreadId(), WM_NULL, 0, 0);
}

bool IsQuitRequested() {
  return t_loop.quitRequested;
}

bool PumpPendingMessages() {
  return DispatchReady();
}

bool WaitWhileServing(const std::function<bool()>& done, uint32_t timeoutMs,
                      ServeDuringWait serve) {
  Clock& clock = CurrentClock();
  const uint32_t start = clock.TickCount();
  const bool everything = serve == ServeDuringWait::kEverything;
  for (;;) {
    if (done()) {
      return true;
    }
    if (everything) {
      if (DispatchReady()) {
        continue;
      }
    } else {
      ServeSentMessages();
      if (done()) {
        return true;
      }
    }
    const uint32_t elapsed = clock.TickCount() - start;
    if (timeoutMs != kWaitForever && elapsed >= timeoutMs) {
      return false;
    }
    ::MsgWaitForMultipleObjectsEx(
        0, nullptr, detail::RealWaitSlice(timeoutMs, elapsed, detail::kConditionPollMs),
        everything ? QS_ALLINPUT : QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
  }
}

}  // namespace orvyn::platform
