#pragma once
// Windows: a window's icons from pictures embedded in the program (orvyn_embed_resources), which
// the Linux build draws for it at build time as it draws them at run time for its own windows.
#include "platform/ui/window.h"

namespace orvyn::updater {

// Gives the top-level window its small and large icon from the embedded PNG pictures of these
// ids; a picture that is missing leaves that icon unset.
void SetWindowIconsFromResources(platform::WindowHandle window, int smallPicture, int largePicture);

}  // namespace orvyn::updater
