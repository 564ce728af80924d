/*
 * Creates a system drop-down list whose entries can only be picked, not typed, and hands its keys
 * to SelectorKeyDown, shared with the check box.
 */
#include "installsupport/boxwindow/my_combo_box_win.h"

#include "installsupport/boxwindow/selector_keys_win.h"
#include "platform/ui/messages.h"

namespace orvyn::installsupport::WinComponent {
namespace ui = orvyn::platform;

bool MyComboBox::Create(int x, int y, int width, int height, MyWnd& owner) {
  return CreateChildControl(
      L"COMBOBOX", u"", ui::WS_CHILD | ui::WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
      x, y, width, height, owner);
}

void MyComboBox::OnKeyDown(UINT key) {
  SelectorKeyDown(*this, key);
}

}  // namespace orvyn::installsupport::WinComponent
