/*
 * Wraps a system push button that handles no keys itself: OnKeyDown passes them to the owner, and
 * drops them while there is none.
 */
#include "installsupport/boxwindow/my_btn_win.h"

#include "installsupport/wincomponent/control_keys.h"
#include "platform/ui/messages.h"

namespace orvyn::installsupport::WinComponent {
namespace ui = orvyn::platform;

void MyBtn::Create(int x, int y, int width, int height, std::u16string_view text, MyWnd& owner) {
  CreateChildControl(L"BUTTON", text, ui::WS_CHILD | ui::WS_VISIBLE, x, y, width, height, owner);
}

void MyBtn::OnKeyDown(UINT key) {
  if (m_owner == nullptr)
    return;
  // The key is translated only to choose the route; the owner receives the original virtual key
  // code.
  if (RouteButtonKey(TranslateKey(key).key) == KeyRoute::OwnerChildKey)
    m_owner->OnChildKeyDown(m_controlId, key);
  else
    m_owner->OnKeyDown(key);
}

}  // namespace orvyn::installsupport::WinComponent
