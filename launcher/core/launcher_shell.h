#pragma once
// What start-up needs of the launcher's window side: creating the window object, its class, the
// skinned main window and the browser; showing it and running its message loop; and shutting it
// down after the loop ends.
#include <string>

#include "platform/ui/messages.h"

namespace orvyn::launcher {

struct LauncherWindowSettings {
  bool browserTypeAbove1 = false;  // BrowserType of the boot configuration is above 1
  std::string versionLabel;        // the filtered boot version, at most 127 characters
  std::string launchMode;          // at most 127 characters
  std::string className;           // from the program's string 137
  std::string title;
};

class LauncherShell {
 public:
  virtual ~LauncherShell() = default;
  // The window object, the class, the main window and the browser, in that order. On failure the
  // failing step's code (30403, 30401, 30402 or the browser's own) is on the calling thread's
  // error stack and the result is false.
  virtual bool CreateLauncherWindow(const LauncherWindowSettings& settings) = 0;
  virtual platform::WindowHandle MainWindow() const = 0;
  // Shows the main window with the show state and runs its message loop until WM_QUIT.
  virtual void ShowAndRun(int showState) = 0;
  // The window object's shutdown after the loop.
  virtual void Shutdown() = 0;
  virtual void UnregisterWindowClass() = 0;
};

}  // namespace orvyn::launcher
