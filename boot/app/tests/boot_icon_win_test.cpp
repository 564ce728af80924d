#include "platform/ui/win32_api.h"

#include <gtest/gtest.h>

#include "boot/app/boot_icon.h"
#include "platform/ui/hwnd.h"
#include "platform/ui/image.h"
#include "platform/ui/native_window.h"
#include "platform/ui/window.h"

namespace orvyn::boot {
namespace {

// The window's icons come from the pictures the build drew: a square of each size with its
// white sign on the opaque tile.
TEST(BootIcon, TheWindowGetsBothIconsFromItsPictures) {
  for (const auto& [resource, size] :
       {std::pair{BOOT_SMALL_ICON, 16}, std::pair{BOOT_LARGE_ICON, 48}}) {
    const std::optional<platform::Image> picture = platform::Image::FromResource("PNG", resource);
    ASSERT_TRUE(picture) << size;
    EXPECT_EQ(picture->Width(), size);
    EXPECT_EQ(picture->Height(), size);
    EXPECT_EQ(picture->Alpha(size / 2, size / 2 + size / 4), 255) << size;
  }
  ASSERT_TRUE(platform::InitializeUi());
  ASSERT_TRUE(platform::RegisterWindowClass({"BootIconTest", platform::DefWindowProc}));
  platform::WindowCreation creation;
  creation.className = "BootIconTest";
  creation.style = platform::WS_CAPTION;
  creation.width = 100;
  creation.height = 50;
  const platform::WindowHandle window = platform::CreateWindow(creation);
  ASSERT_NE(window, platform::NULL_WINDOW);
  SetBootWindowIcon(window);
  const HWND hwnd = platform::ToNativeWindow(window);
  EXPECT_NE(::SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0), 0);
  EXPECT_NE(::SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), 0);
  platform::DestroyWindow(window);
  platform::UnregisterWindowClass("BootIconTest");
}

}  // namespace
}  // namespace orvyn::boot
