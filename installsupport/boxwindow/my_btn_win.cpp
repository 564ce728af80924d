#include "installsupport/boxwindow/my_btn_win.h"

#include <cstdint>
#include <string>

#include "platform/ui/messages.h"

namespace orvyn::installsupport::WinComponent {
namespace ui = orvyn::platform;

void MyBtn::Create(int x, int y, int width, int height, std::u16string_view text, MyWnd& owner) {
  m_owner = &owner;
  m_rect = {x, y, x + width, y + height};
  m_parent = owner.Window();
  m_controlId = NextControlId();
  const std::wstring label(text.begin(), text.end());
  HWND button = ::CreateWindowExW(
      0, L"BUTTON", label.c_str(), ui::WS_CHILD | ui::WS_VISIBLE, x, y, width, height, m_parent,
      reinterpret_cast<HMENU>(static_cast<intptr_t>(m_controlId)), BoxInstance(), nullptr);
  if (button == nullptr)
    return;
  Attach(button);
  OnCreate();
}

void MyBtn::OnKeyDown(UINT key) {
  if (m_owner == nullptr)
    return;
  switch (key) {
    case VK_RETURN:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      m_owner->OnChildKeyDown(m_controlId, key);
      break;
    default:
      m_owner->OnKeyDown(key);
      break;
  }
}

}  // namespace orvyn::installsupport::WinComponent
