// The launcher window's class as the system holds it.
#include "launcher/app/launcher_window_class.h"
#include "launcher/skin/skin_resources.h"
#include "platform/ui/window.h"
#include "testsupport/program_window_class_win.h"

namespace orvyn::launcher {
namespace {

TEST(LauncherWindowClass, IsRedrawnWholeWithTheSkinsIconOverTheBlackBrush) {
  ASSERT_TRUE(RegisterLauncherWindowClass("ORVYNLauncherClassTest"));
  EXPECT_TRUE(
      testsupport::IsAProgramWindowClass(L"ORVYNLauncherClassTest", LAUNCHER_ICON, BLACK_BRUSH));
  platform::UnregisterWindowClass("ORVYNLauncherClassTest");
}

}  // namespace
}  // namespace orvyn::launcher
