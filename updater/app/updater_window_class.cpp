/*
 * Ties the window class to UpdaterWindowProc under the name the caller passes. It has to succeed
 * before a window of that name is created, because creation finds the class by its name.
 */
#include "updater/app/updater_window_class.h"

#include "platform/ui/window.h"
#include "updater/app/updater_icon.h"
#include "updater/app/updater_window.h"

namespace orvyn::updater {

bool RegisterUpdaterWindowClass(const std::string& name) {
  return platform::RegisterWindowClass({.name = name,
                                        .procedure = UpdaterWindowProc,
                                        .background = platform::RGB(255, 255, 255),
                                        .style = platform::CLASS_STYLE_REDRAW_WHOLE,
                                        .icon = UPDATER_PROGRAM_ICON});
}

}  // namespace orvyn::updater
