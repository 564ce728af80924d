#pragma once
// A picture of the whole screen for the tests that show windows, kept where ORVYN_SCREENSHOT_DIR
// names a folder (nothing otherwise). Header-only: only programs that link GTK include it.
#include <gdk/gdk.h>

#include <cstdlib>
#include <string>

namespace orvyn::testsupport {

inline void SaveScreen(const std::string& name) {
  const char* folder = std::getenv("ORVYN_SCREENSHOT_DIR");
  if (folder == nullptr)
    return;
  GdkWindow* root = gdk_get_default_root_window();
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                               gdk_window_get_height(root));
  if (shot == nullptr)
    return;
  gdk_pixbuf_save(shot, (std::string(folder) + "/" + name).c_str(), "png", nullptr, nullptr);
  g_object_unref(shot);
}

}  // namespace orvyn::testsupport
