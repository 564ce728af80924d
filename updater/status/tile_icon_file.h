#pragma once
// The body of the small Linux programs that draw a program's tile icon into a PNG for the Windows
// build: <program> <file> <size>.
typedef struct _GdkPixbuf GdkPixbuf;

namespace orvyn::updater {

// Draws the icon at the size given and writes it; 0 when written, 1 when not, 2 on bad usage.
int WriteTileIconFile(int argc, char** argv, GdkPixbuf* (*draw)(int size));

}  // namespace orvyn::updater
