#pragma once
// The boot window's class: redrawn whole when its size changes, the program's icon 103 large and
// small, white behind its painting, BootWindowProc its procedure.
#include <string>

namespace orvyn::boot {

// False when the class cannot be registered (the name empty or taken).
bool RegisterBootWindowClass(const std::string& name);

}  // namespace orvyn::boot
