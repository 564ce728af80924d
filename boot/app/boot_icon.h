#pragma once
// The boot program's window icon (large and small), drawn for it: a circling arrow on a rounded
// tile, the sign of an update that comes round again.
#include "platform/ui/window.h"

typedef struct _GdkPixbuf GdkPixbuf;

namespace orvyn::boot {

// A new square picture of the icon at `size` pixels; the caller owns the reference.
GdkPixbuf* DrawBootIcon(int size);
// Gives the top-level window both sizes of the icon; a window without a GTK window keeps none.
void SetBootWindowIcon(platform::WindowHandle window);

}  // namespace orvyn::boot
