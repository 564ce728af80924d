// The boot window's icon as the desktop gets it: both sizes, each a tile with the white arrow.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "boot/app/boot_icon.h"
#include "platform/ui/native_window.h"
#include "platform/ui/window.h"

namespace orvyn::boot::testing {
namespace {

platform::LResult PlainProcedure(platform::WindowHandle window, uint32_t message,
                                 platform::WParam wParam, platform::LParam lParam) {
  return platform::DefWindowProc(window, message, wParam, lParam);
}

// Counts the pixels of a picture that are opaque, and those of them that are (nearly) white.
struct Coverage {
  int opaque = 0;
  int white = 0;
};

Coverage Cover(GdkPixbuf* picture) {
  Coverage seen;
  const int channels = gdk_pixbuf_get_n_channels(picture);
  const int stride = gdk_pixbuf_get_rowstride(picture);
  const guchar* pixels = gdk_pixbuf_get_pixels(picture);
  for (int y = 0; y < gdk_pixbuf_get_height(picture); ++y) {
    for (int x = 0; x < gdk_pixbuf_get_width(picture); ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      if (channels == 4 && p[3] < 250)
        continue;
      ++seen.opaque;
      seen.white += p[0] > 200 && p[1] > 200 && p[2] > 200;
    }
  }
  return seen;
}

TEST(BootIcon, TheWindowCarriesASmallAndALargeIcon) {
  ASSERT_TRUE(platform::InitializeUi()) << "needs a display (xvfb-run)";
  ASSERT_TRUE(platform::RegisterWindowClass({"BootIconTest", PlainProcedure}));
  platform::WindowCreation creation;
  creation.className = "BootIconTest";
  creation.style = platform::WS_CAPTION | platform::WS_SYSMENU;
  creation.width = 64;
  creation.height = 64;
  const platform::WindowHandle window = platform::CreateWindow(creation);
  ASSERT_NE(window, platform::NULL_WINDOW);

  SetBootWindowIcon(window);
  GList* icons = gtk_window_get_icon_list(platform::GetGtkWindow(window));
  std::vector<int> sizes;
  for (GList* item = icons; item != nullptr; item = item->next) {
    auto* picture = static_cast<GdkPixbuf*>(item->data);
    sizes.push_back(gdk_pixbuf_get_width(picture));
    EXPECT_EQ(gdk_pixbuf_get_height(picture), sizes.back());
    const Coverage seen = Cover(picture);
    const int area = sizes.back() * sizes.back();
    // The rounded tile fills most of the square, and the arrow a fair part of the tile, at both
    // sizes (the small one must still read as an arrow, not vanish into the tile).
    EXPECT_GT(seen.opaque, area * 3 / 4) << sizes.back();
    EXPECT_GT(seen.white, area / 10) << sizes.back();
    EXPECT_LT(seen.white, seen.opaque / 2) << sizes.back();
  }
  g_list_free(icons);
  EXPECT_EQ(sizes, (std::vector<int>{16, 48}));

  platform::DestroyWindow(window);
  platform::UnregisterWindowClass("BootIconTest");
}

}  // namespace
}  // namespace orvyn::boot::testing
