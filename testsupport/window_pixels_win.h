#pragma once
// For Windows tests of whole programs: what a window's client area shows, read back from the
// screen through its device context.
#include "platform/ui/win32_api.h"

#include "testsupport/window_pixels.h"

namespace orvyn::testsupport {

// Nothing seen for a window without a client area.
WindowPixels LookAtTheWindow(HWND window);

}  // namespace orvyn::testsupport
