#pragma once
// For Windows tests of whole programs: what a window's client area shows, read back from the
// screen through its device context.
#include "platform/ui/win32_api.h"

namespace orvyn::testsupport {

struct WindowPixels {
  double whiteShare = 0;
  int darkPixels = 0;
  // Pixels of a colour (neither white nor black nor grey), such as a progress bar's.
  int colouredPixels = 0;
};

// Nothing seen for a window without a client area.
WindowPixels LookAtTheWindow(HWND window);

}  // namespace orvyn::testsupport
