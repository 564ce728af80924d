#pragma once
// The icon the system shows for a window, as far as a test needs it.
#include "platform/ui/messages.h"

namespace orvyn::launcher::testing {

// The icon's size in pixels; 0 x 0 when the window has none of its own.
struct IconSize {
  int width = 0;
  int height = 0;
};
IconSize WindowIconSize(platform::WindowHandle window);

}  // namespace orvyn::launcher::testing
