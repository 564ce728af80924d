/*
 * Registers the common controls' progress class, which must exist before a window of it can be
 * made, then lets CreateChildControl make the bar and bind it to this object.
 */
#include "installsupport/boxwindow/my_progress_win.h"

#include "platform/ui/messages.h"

namespace orvyn::installsupport::WinComponent {
namespace ui = orvyn::platform;

bool MyProgress::Create(int x, int y, int width, int height, MyWnd& owner) {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_PROGRESS_CLASS;
  ::InitCommonControlsEx(&controls);
  return CreateChildControl(L"msctls_progress32", u"", ui::WS_CHILD | ui::WS_VISIBLE, x, y, width,
                            height, owner);
}

}  // namespace orvyn::installsupport::WinComponent
