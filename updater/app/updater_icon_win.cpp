/*
 * Gives the updater window its small and large icons from the program's embedded resources.
 */
#include "updater/app/updater_icon.h"
#include "updater/status/resource_icon.h"

namespace orvyn::updater {

void SetUpdaterWindowIcon(platform::WindowHandle window) {
  SetWindowIconsFromResources(window, UPDATER_SMALL_ICON, UPDATER_LARGE_ICON);
}

}  // namespace orvyn::updater
