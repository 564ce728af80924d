// Writes the boot program's icon as a square PNG: make_boot_icon <file> <size>. The Windows build
// wraps it as the program's icon resource.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>

#include "boot/app/boot_icon.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_boot_icon <file> <size>\n");
    return 2;
  }
  const int size = std::atoi(argv[2]);
  GdkPixbuf* icon = size > 0 ? orvyn::boot::DrawBootIcon(size) : nullptr;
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
