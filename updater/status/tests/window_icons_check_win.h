#pragma once
// For the Windows tests of the updater's and the boot program's icons: the pictures the build
// drew for a program's window, and the window given both icons from them.
#include "platform/ui/win32_api.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "platform/ui/hwnd.h"
#include "platform/ui/image.h"
#include "platform/ui/native_window.h"
#include "platform/ui/window.h"

namespace orvyn::updater::test_support {

// Each picture is a square of its size with the sign opaque on its tile; the window that
// `setIcons` dresses then has a small and a large icon.
inline void ExpectWindowIconsFromPictures(int smallPicture, int largePicture,
                                          void (*setIcons)(platform::WindowHandle)) {
  for (const auto& [resource, size] : {std::pair{smallPicture, 16}, std::pair{largePicture, 48}}) {
    const std::optional<platform::Image> picture = platform::Image::FromResource("PNG", resource);
    ASSERT_TRUE(picture) << size;
    EXPECT_EQ(picture->Width(), size);
    EXPECT_EQ(picture->Height(), size);
    EXPECT_EQ(picture->Alpha(size / 2, size / 2 + size / 4), 255) << size;
  }
  ASSERT_TRUE(platform::InitializeUi());
  ASSERT_TRUE(platform::RegisterWindowClass({"ProgramIconTest", platform::DefWindowProc}));
  platform::WindowCreation creation;
  creation.className = "ProgramIconTest";
  creation.style = platform::WS_CAPTION;
  creation.width = 100;
  creation.height = 50;
  const platform::WindowHandle window = platform::CreateWindow(creation);
  ASSERT_NE(window, platform::NULL_WINDOW);
  setIcons(window);
  const HWND hwnd = platform::ToNativeWindow(window);
  EXPECT_NE(::SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0), 0);
  EXPECT_NE(::SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), 0);
  platform::DestroyWindow(window);
  platform::UnregisterWindowClass("ProgramIconTest");
}

}  // namespace orvyn::updater::test_support
