/*
 * Reads this process's start-up information; wShowWindow holds a choice only when
 * STARTF_USESHOWWINDOW is set.
 */
#include "platform/process/start_show_state.h"

#include <windows.h>

namespace orvyn::platform {

int StartShowState() {
  STARTUPINFOW info{};
  info.cb = sizeof info;
  ::GetStartupInfoW(&info);
  return (info.dwFlags & STARTF_USESHOWWINDOW) != 0 ? info.wShowWindow : SW_SHOWDEFAULT;
}

}  // namespace orvyn::platform
