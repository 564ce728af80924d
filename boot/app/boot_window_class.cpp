/*
 * Registers the window class under the name the caller passes; CreateBootWindow must use that same
 * name, and BootMain unregisters it once the window is gone.
 */
#include "boot/app/boot_window_class.h"

#include "boot/app/boot_icon.h"
#include "boot/window/boot_window.h"
#include "platform/ui/window.h"

namespace orvyn::boot {

bool RegisterBootWindowClass(const std::string& name) {
  return platform::RegisterWindowClass({.name = name,
                                        .procedure = BootWindowProc,
                                        .background = platform::RGB(255, 255, 255),
                                        .style = platform::CLASS_STYLE_REDRAW_WHOLE,
                                        .icon = BOOT_PROGRAM_ICON});
}

}  // namespace orvyn::boot
