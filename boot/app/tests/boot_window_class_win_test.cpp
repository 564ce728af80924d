// The boot window's class as the system holds it.
#include "boot/app/boot_icon.h"
#include "boot/app/boot_window_class.h"
#include "platform/ui/window.h"
#include "testsupport/program_window_class_win.h"

namespace orvyn::boot {
namespace {

TEST(BootWindowClass, IsRedrawnWholeWithTheProgramsIconOverTheWhiteBrush) {
  ASSERT_TRUE(RegisterBootWindowClass("ORVYNBootClassTest"));
  EXPECT_TRUE(
      testsupport::IsAProgramWindowClass(L"ORVYNBootClassTest", BOOT_PROGRAM_ICON, WHITE_BRUSH));
  platform::UnregisterWindowClass("ORVYNBootClassTest");
}

}  // namespace
}  // namespace orvyn::boot
