#include <gtest/gtest.h>

#include "updater/app/updater_icon.h"
#include "updater/status/tests/window_icons_check_win.h"

namespace orvyn::updater {
namespace {

// The window's icons come from the pictures the build drew: a square of each size with its
// white sign on the opaque tile.
TEST(UpdaterIcon, TheWindowGetsBothIconsFromItsPictures) {
  test_support::ExpectWindowIconsFromPictures(UPDATER_SMALL_ICON, UPDATER_LARGE_ICON,
                                              SetUpdaterWindowIcon);
}

}  // namespace
}  // namespace orvyn::updater
