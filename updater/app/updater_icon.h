#pragma once
// The updater window's icon (large and small), drawn for it: an arrow coming down into a tray on a
// rounded tile, the sign of files being put in place.
#include "platform/ui/window.h"

typedef struct _GdkPixbuf GdkPixbuf;

namespace orvyn::updater {

// A new square picture of the icon at `size` pixels; the caller owns the reference.
GdkPixbuf* DrawUpdaterIcon(int size);
// Gives the top-level window both sizes of the icon; a window without a GTK window keeps none.
void SetUpdaterWindowIcon(platform::WindowHandle window);

}  // namespace orvyn::updater
