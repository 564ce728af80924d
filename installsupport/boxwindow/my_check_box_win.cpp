/*
 * Creates a system check box as a child control and leaves its key handling to SelectorKeyDown,
 * which the combo box uses too, so a change to that function affects both controls.
 */
#include "installsupport/boxwindow/my_check_box_win.h"

#include "installsupport/boxwindow/selector_keys_win.h"
#include "platform/ui/messages.h"

namespace orvyn::installsupport::WinComponent {
namespace ui = orvyn::platform;

bool MyCheckBox::Create(int x, int y, int width, int height, std::u16string_view text,
                        MyWnd& owner) {
  return CreateChildControl(L"BUTTON", text,
                            ui::WS_CHILD | ui::WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, x, y,
                            width, height, owner);
}

void MyCheckBox::OnKeyDown(UINT key) {
  SelectorKeyDown(*this, key);
}

}  // namespace orvyn::installsupport::WinComponent
