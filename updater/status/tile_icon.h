#pragma once
// The window icons of the boot program and the updater: a white sign on a rounded tile of the
// program's colour, drawn for them at the two sizes the desktop asks for.
#include <functional>

#include "platform/ui/window.h"

typedef struct _cairo cairo_t;
typedef struct _GdkPixbuf GdkPixbuf;

namespace orvyn::updater {

struct TileColour {
  double red = 0;
  double green = 0;
  double blue = 0;
};

// Draws the sign over a square of `size` pixels; the source is already white.
using TileSign = std::function<void(cairo_t* cr, double size)>;

// A new square picture of the icon at `size` pixels; the caller owns the reference.
GdkPixbuf* DrawTileIcon(int size, TileColour colour, const TileSign& sign);
// Gives the top-level window the small (16) and the large (48) icon; a window without a GTK
// window keeps none.
void SetTileWindowIcon(platform::WindowHandle window, TileColour colour, const TileSign& sign);

}  // namespace orvyn::updater
