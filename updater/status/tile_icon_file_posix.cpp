/*
 * Checks the arguments, has the caller's function draw the icon, saves it as a PNG and turns the
 * outcome into an exit code.
 */
#include "updater/status/tile_icon_file.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>

namespace orvyn::updater {

int WriteTileIconFile(int argc, char** argv, GdkPixbuf* (*draw)(int size)) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <file> <size>\n", argv[0]);
    return 2;
  }
  // Text that is not a number gives 0, so it ends as "no icon" with exit code 1, not as bad usage.
  const int size = std::atoi(argv[2]);
  GdkPixbuf* icon = size > 0 ? draw(size) : nullptr;
  GError* error = nullptr;
  const bool saved = icon && gdk_pixbuf_save(icon, argv[1], "png", &error, nullptr);
  if (!saved)
    std::fprintf(stderr, "could not write %s: %s\n", argv[1], error ? error->message : "no icon");
  if (error)
    g_error_free(error);
  if (icon)
    g_object_unref(icon);
  return saved ? 0 : 1;
}

}  // namespace orvyn::updater
