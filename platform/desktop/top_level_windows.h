#pragma once
// The desktop's top-level windows, top first. On X11 in the order the window manager lists its
// clients (the X server's own stacking when no window manager keeps a list); empty where there is
// no X display (a Wayland session without X, a console).
#include <string>
#include <vector>

namespace orvyn::platform {

// Windows' names for the desktop's own windows: a panel or dock is the taskbar, the desktop
// window is the desktop.
inline constexpr char TASKBAR_WINDOW_CLASS[] = "Shell_TrayWnd";
inline constexpr char DESKTOP_WINDOW_CLASS[] = "Progman";

struct TopLevelWindow {
  std::string title;      // UTF-8
  std::string className;  // X11: the class part of WM_CLASS, or one of the two names above
  bool visible = false;
  bool enabled = true;    // X has no disabled windows
  bool hasOwner = false;  // owned by (X11: transient for) another window
};

std::vector<TopLevelWindow> EnumTopLevelWindows();

}  // namespace orvyn::platform
