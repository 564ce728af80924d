/*
 * Ties a window class name to the launcher's window procedure, icon and black background. Windows
 * of this class can be created only after registration, so callers need to check the result.
 */
#include "launcher/app/launcher_window_class.h"

#include "launcher/procedure/launcher_procedure.h"
#include "launcher/skin/skin_resources.h"
#include "platform/ui/window.h"

namespace orvyn::launcher {

bool RegisterLauncherWindowClass(const std::string& name) {
  return platform::RegisterWindowClass({.name = name,
                                        .procedure = LauncherWindowProc,
                                        .background = platform::RGB(0, 0, 0),
                                        .style = platform::CLASS_STYLE_REDRAW_WHOLE,
                                        .icon = LAUNCHER_ICON});
}

}  // namespace orvyn::launcher
