#pragma once
// The updater window's class: redrawn whole when its size changes, the program's icon 104 large and
// small, white behind its painting, UpdaterWindowProc its procedure.
#include <string>

namespace orvyn::updater {

// False when the class cannot be registered (the name empty or taken).
bool RegisterUpdaterWindowClass(const std::string& name);

}  // namespace orvyn::updater
