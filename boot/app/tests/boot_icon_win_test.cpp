#include <gtest/gtest.h>

#include "boot/app/boot_icon.h"
#include "updater/status/tests/window_icons_check_win.h"

namespace orvyn::boot {
namespace {

// The window's icons come from the pictures the build drew: a square of each size with its
// white sign on the opaque tile.
TEST(BootIcon, TheWindowGetsBothIconsFromItsPictures) {
  updater::test_support::ExpectWindowIconsFromPictures(BOOT_SMALL_ICON, BOOT_LARGE_ICON,
                                                       SetBootWindowIcon);
}

}  // namespace
}  // namespace orvyn::boot
