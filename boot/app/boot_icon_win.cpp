/*
 * Gives the boot window its icons from the program's embedded picture resources.
 */
#include "boot/app/boot_icon.h"
#include "updater/status/resource_icon.h"

namespace orvyn::boot {

void SetBootWindowIcon(platform::WindowHandle window) {
  updater::SetWindowIconsFromResources(window, BOOT_SMALL_ICON, BOOT_LARGE_ICON);
}

}  // namespace orvyn::boot
