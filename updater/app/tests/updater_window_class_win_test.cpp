// The updater window's class as the system holds it.
#include "platform/ui/window.h"
#include "testsupport/program_window_class_win.h"
#include "updater/app/updater_icon.h"
#include "updater/app/updater_window_class.h"

namespace orvyn::updater {
namespace {

TEST(UpdaterWindowClass, IsRedrawnWholeWithTheProgramsIconOverTheWhiteBrush) {
  ASSERT_TRUE(RegisterUpdaterWindowClass("ORVYNUpdaterClassTest"));
  EXPECT_TRUE(testsupport::IsAProgramWindowClass(L"ORVYNUpdaterClassTest", UPDATER_PROGRAM_ICON,
                                                 WHITE_BRUSH));
  platform::UnregisterWindowClass("ORVYNUpdaterClassTest");
}

}  // namespace
}  // namespace orvyn::updater
