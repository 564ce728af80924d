#pragma once
// Sending and posting messages to windows, between the threads of one process.
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/ui/messages.h"

namespace orvyn::platform {

// On the window's own thread the procedure runs at once. From another thread the message is
// queued to the owner and the caller waits for the answer without limit; while it waits it
// still serves messages sent to its own thread's windows, so two threads that send to each
// other never deadlock. None when the window is invalid or goes away before handling it.
std::optional<LResult> TrySendMessage(WindowHandle window, uint32_t message, WParam wParam,
                                      LParam lParam);
// As TrySendMessage; 0 when the message was not handled.
LResult SendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

// Queued to the window's thread without waiting; handled by its message loop. False when the
// window is invalid. Posts still pending when the window is destroyed are dropped.
bool PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

// A send whose caller does not wait. On the window's thread, `started` runs just before the
// procedure and `done` with its answer after it; `done` gets none (on whichever thread found
// out) when the window is invalid or goes away first. Either callback may be empty. The
// message is always queued, even from the owning thread. False when it could not be queued
// (`done` has then already run).
bool SendMessageAsync(WindowHandle window, uint32_t message, WParam wParam, LParam lParam,
                      std::function<void()> started,
                      std::function<void(std::optional<LResult>)> done);

}  // namespace orvyn::platform
