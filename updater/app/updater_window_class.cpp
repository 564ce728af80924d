#include "updater/app/updater_window_class.h"

#include "platform/ui/window.h"
#include "updater/app/updater_icon.h"
#include "updater/app/updater_window.h"

namespace orvyn::updater {

bool RegisterUpdaterWindowClass(const std::string& name) {
  platform::WindowClass windowClass;
  windowClass.name = name;
  windowClass.procedure = UpdaterWindowProc;
  windowClass.style = platform::CLASS_STYLE_REDRAW_WHOLE;
  windowClass.icon = UPDATER_PROGRAM_ICON;
  windowClass.background = platform::RGB(255, 255, 255);
  return platform::RegisterWindowClass(windowClass);
}

}  // namespace orvyn::updater
