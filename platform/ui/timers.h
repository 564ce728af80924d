#pragma once
// Window timers: WM_TIMER (wParam = the id, lParam 0) reaches the procedure every period from
// the owning thread's message loop, also while a modal loop runs there.
#include <cstdint>

#include "platform/ui/messages.h"

namespace orvyn::platform {

// Starts or restarts the window's timer `id`. Owning thread only; the period is shortened by
// the time scale (time_scale.h) and is at least 1 ms. Returns the id, or 0 when the window is
// invalid or not the caller's.
uint64_t SetTimer(WindowHandle window, uint64_t id, uint32_t periodMs);
// False when there was no such timer.
bool KillTimer(WindowHandle window, uint64_t id);

}  // namespace orvyn::platform
