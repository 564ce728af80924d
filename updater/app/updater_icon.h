#pragma once
// The updater window's icon (large and small), drawn for it: an arrow coming down into a tray on a
// rounded tile, the sign of files being put in place.
#include "platform/ui/window.h"

typedef struct _GdkPixbuf GdkPixbuf;

namespace orvyn::updater {

// The embedded PNG resources of the Windows program's window icons.
inline constexpr int UPDATER_SMALL_ICON = 9016;
// The Windows program's icon resource, which its window class shows.
inline constexpr int UPDATER_PROGRAM_ICON = 104;
inline constexpr int UPDATER_LARGE_ICON = 9048;

// A new square picture of the icon at `size` pixels; the caller owns the reference. Linux only:
// the Windows build carries it as the program's icon resource, drawn by the Linux build.
GdkPixbuf* DrawUpdaterIcon(int size);
// Gives the top-level window both sizes of the icon; a window without an on-screen part keeps
// none.
void SetUpdaterWindowIcon(platform::WindowHandle window);

}  // namespace orvyn::updater
