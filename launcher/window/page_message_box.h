#pragma once
// What the page's failed sign-in hands the window procedure to show (WM_LAUNCHER_MESSAGE_BOX):
// the text, the owner and style, and the answer written back.
#include <cstdint>
#include <string>

#include "platform/ui/messages.h"

namespace orvyn::launcher {

struct PageMessageBox {
  std::u16string text;
  platform::WindowHandle owner = platform::NULL_WINDOW;
  uint32_t style = 0;
  int32_t result = 1;
};

}  // namespace orvyn::launcher
