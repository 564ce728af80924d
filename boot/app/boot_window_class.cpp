#include "boot/app/boot_window_class.h"

#include "boot/app/boot_icon.h"
#include "boot/window/boot_window.h"
#include "platform/ui/window.h"

namespace orvyn::boot {

bool RegisterBootWindowClass(const std::string& name) {
  platform::WindowClass windowClass;
  windowClass.name = name;
  windowClass.procedure = BootWindowProc;
  windowClass.style = platform::CLASS_STYLE_REDRAW_WHOLE;
  windowClass.icon = BOOT_PROGRAM_ICON;
  windowClass.background = platform::RGB(255, 255, 255);
  return platform::RegisterWindowClass(windowClass);
}

}  // namespace orvyn::boot
