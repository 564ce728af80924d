// Writes the tool's icon as a PNG file, for the Windows build's program icon: the same picture the
// GTK window draws for itself.
#include <gtk/gtk.h>

#include <cstdio>

#include "sysinfo/app/tool_icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_tool_icon <output.png>\n");
    return 2;
  }
  constexpr int kIconSize = 48;
  GdkPixbuf* icon = orvyn::sysinfo::DrawToolIcon(kIconSize);
  GError* error = nullptr;
  const bool saved = gdk_pixbuf_save(icon, argv[1], "png", &error, nullptr);
  g_object_unref(icon);
  if (!saved) {
    std::fprintf(stderr, "make_tool_icon: %s\n", error ? error->message : "cannot write");
    g_clear_error(&error);
    return 1;
  }
  return 0;
}
