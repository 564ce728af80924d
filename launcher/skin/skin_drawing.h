#pragma once
// What the skin needs of the system beyond the platform's windows: laying a picture into a
// window's pixels inside a shape, replacing what was there (its transparent pixels leave the
// shape clear), and giving the main window the launcher's icon.
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/messages.h"
#include "platform/ui/paint_context.h"

namespace orvyn::launcher {

// The picture's top-left corner at the window's; nothing outside the shape is touched.
void CopyImageInto(platform::PaintContext context, const platform::Image& image,
                   const platform::Region& shape);

// The picture as the window's icon; a window without one keeps the system's.
void SetWindowIcon(platform::WindowHandle window, const platform::Image& icon);

}  // namespace orvyn::launcher
