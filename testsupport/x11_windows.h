#pragma once
// The window manager's part in tests of whole programs under an X display.
#include <string>

namespace orvyn::testsupport {

// What the window manager's close button does: WM_DELETE_WINDOW to every top-level window of that
// title. False without a display.
bool CloseWindowsTitled(const std::string& title);

}  // namespace orvyn::testsupport
