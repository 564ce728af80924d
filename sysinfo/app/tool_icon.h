#pragma once
// The tool's icon, drawn for it: a blue disc with a white "i".
typedef struct _GdkPixbuf GdkPixbuf;

namespace orvyn::sysinfo {

// A new square image of the given size; the caller owns the reference.
GdkPixbuf* DrawToolIcon(int size);

}  // namespace orvyn::sysinfo
