#include "launcher/app/launcher_window_class.h"

#include "launcher/procedure/launcher_procedure.h"
#include "launcher/skin/skin_resources.h"
#include "platform/ui/window.h"

namespace orvyn::launcher {

bool RegisterLauncherWindowClass(const std::string& name) {
  platform::WindowClass windowClass;
  windowClass.name = name;
  windowClass.procedure = LauncherWindowProc;
  windowClass.background = platform::RGB(0, 0, 0);
  windowClass.style = platform::CLASS_STYLE_REDRAW_WHOLE;
  windowClass.icon = LAUNCHER_ICON;
  return platform::RegisterWindowClass(windowClass);
}

}  // namespace orvyn::launcher
