#pragma once
// The boot program's window icon (large and small), drawn for it: a circling arrow on a rounded
// tile, the sign of an update that comes round again.
#include "platform/ui/window.h"

typedef struct _GdkPixbuf GdkPixbuf;

namespace orvyn::boot {

// The Windows program's icon resource, which its window class shows.
inline constexpr int BOOT_PROGRAM_ICON = 103;
// The embedded PNG resources of the Windows program's window icons.
inline constexpr int BOOT_SMALL_ICON = 9016;
inline constexpr int BOOT_LARGE_ICON = 9048;

// A new square picture of the icon at `size` pixels; the caller owns the reference. Linux only:
// the Windows build carries it as the program's resources, drawn by the Linux build.
GdkPixbuf* DrawBootIcon(int size);
// Gives the top-level window both sizes of the icon; a window without an on-screen part keeps
// none.
void SetBootWindowIcon(platform::WindowHandle window);

}  // namespace orvyn::boot
