#pragma once
// The launcher window's class: redrawn whole when its size changes, the skin's icon 186 large and
// small, black behind its painting, LauncherWindowProc its procedure.
#include <string>

namespace orvyn::launcher {

// False when the class cannot be registered (the name empty or taken).
bool RegisterLauncherWindowClass(const std::string& name);

}  // namespace orvyn::launcher
