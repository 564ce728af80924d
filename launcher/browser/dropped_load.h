#pragma once
// A load the browser's engine gave up on its own: neither the program nor the page stopped or
// replaced it (those end as the engine's own cancellations). On a busy machine the engine drops a
// navigation begun just after the first document of a new page process has loaded, and may drop
// it again at once while that process settles: such a load is started again a few times, each
// after a longer pause.
#include <gio/gio.h>

namespace orvyn::launcher {

inline constexpr int LOADS_AGAIN = 3;

inline bool IsLoadDroppedByEngine(const GError* error) {
  return error != nullptr && error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CANCELLED;
}

// The pause before a dropped load starts again, after `loadsAgain` earlier starts: 50, 200, 800 ms.
inline constexpr guint LoadAgainPauseMs(int loadsAgain) {
  return 50u << (2 * loadsAgain);
}

}  // namespace orvyn::launcher
