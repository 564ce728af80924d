#pragma once
// What every system's record of a window keeps alike, and the table calls the shared window
// functions need. Internal to platform/ui; each system's record adds its own part.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/ui/window.h"

namespace orvyn::platform::detail {

struct WindowRecordBase {
  WindowHandle handle = NULL_WINDOW;
  std::string className;
  ColorRef background = NO_BACKGROUND;
  WindowHandle parent = NULL_WINDOW;
  uint32_t style = 0;
  uint32_t threadId = 0;  // the owning thread
  std::atomic<intptr_t> userData{0};
  // Swapped under the table's lock; a call holds its own reference.
  std::shared_ptr<const WindowProcedure> procedure;
};

// The live window with this handle, or null.
std::shared_ptr<WindowRecordBase> FindWindowRecordBase(WindowHandle window);
// The live window with this handle when the calling thread owns it, or null.
std::shared_ptr<WindowRecordBase> FindOwnWindowRecordBase(WindowHandle window);
// The lock of the table of windows.
std::mutex& WindowTableMutex();

// Runs the window's procedure on the calling (owning) thread; none when the window is gone or
// not the caller's.
std::optional<LResult> CallWindowProcedure(WindowHandle window, uint32_t message, WParam wParam,
                                           LParam lParam);

}  // namespace orvyn::platform::detail
