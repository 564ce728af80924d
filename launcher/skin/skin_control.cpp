/*
 * Ties a control object to its child window. Creating the window puts the shared subclass
 * procedure in place of the class's own and enters the handle in a map; that procedure then looks
 * the handle up and calls the control's virtual handler. Position, size and shape are stored in
 * the object first and passed on only when a window exists, so a control without one can still be
 * laid out. Destroying the control takes its handle out of the map.
 */
#include "launcher/skin/skin_control.h"

#include <map>

#include "platform/ui/image_region.h"
#include "platform/ui/native_window.h"

namespace orvyn::launcher {
namespace {

// Only the UI thread makes, drives and destroys the controls, so the map needs no lock.
std::map<platform::WindowHandle, SkinControl*>& ControlMap() {
  static std::map<platform::WindowHandle, SkinControl*> map;
  return map;
}

}  // namespace

SkinControl::~SkinControl() {
  // A control that is gone must never be reached through a message that arrives later.
  auto& map = ControlMap();
  const auto found = map.find(m_hwnd);
  // The entry goes only if it still points to this control, so a handle entered since for another
  // control keeps its own. A control that never got a window finds nothing here, because handles
  // are entered only after a window was made.
  if (found != map.end() && found->second == this)
    map.erase(found);
}

platform::LResult SkinControl::WindowProc(platform::WindowHandle, uint32_t, platform::WParam,
                                          platform::LParam) {
  return 0;
}

void SkinControl::Move(int x, int y) {
  m_x = x;
  m_y = y;
  if (m_hwnd != platform::NULL_WINDOW)
    platform::MoveWindow(m_hwnd, m_x, m_y, m_width, m_height);
}

void SkinControl::Resize(int width, int height) {
  m_width = width;
  m_height = height;
  if (m_hwnd != platform::NULL_WINDOW)
    platform::MoveWindow(m_hwnd, m_x, m_y, m_width, m_height);
}

void SkinControl::Invalidate() {
  if (m_hwnd == platform::NULL_WINDOW)
    return;
  // The rectangle is in the window's own coordinates, so it starts at 0, 0 wherever the control
  // stands on its parent.
  const platform::Rect whole{0, 0, m_width, m_height};
  platform::InvalidateRect(m_hwnd, &whole);
}

void SkinControl::SetRegion(const platform::Region& region) {
  m_region = region;
  if (m_hwnd != platform::NULL_WINDOW)
    platform::SetWindowRegion(m_hwnd, m_region);
}

platform::Region SkinControl::RegionFromMask(const platform::Image& mask) {
  return platform::RegionFromMask(mask);
}

bool SkinControl::CreateControlWindow(const char* className, uint32_t style) {
  platform::WindowCreation creation;
  creation.className = className;
  creation.style = style;
  creation.x = 0;
  creation.y = 0;
  creation.width = m_width;
  creation.height = m_height;
  creation.parent = m_parent;
  m_hwnd = platform::CreateWindow(creation);
  if (m_hwnd == platform::NULL_WINDOW)
    return false;
  // What the window receives while it is being created goes to the class's procedure; the control
  // sees messages only once the procedure is swapped and the map has its entry.
  m_previousWndProc = platform::SetWindowProcedure(m_hwnd, SkinButtonSubclassProc);
  ControlMap()[m_hwnd] = this;
  return true;
}

platform::LResult SkinControl::CallPreviousProc(platform::WindowHandle window, uint32_t message,
                                                platform::WParam wParam, platform::LParam lParam) {
  if (m_previousWndProc)
    return m_previousWndProc(window, message, wParam, lParam);
  return platform::DefWindowProc(window, message, wParam, lParam);
}

platform::LResult SkinButtonSubclassProc(platform::WindowHandle window, uint32_t message,
                                         platform::WParam wParam, platform::LParam lParam) {
  auto& map = ControlMap();
  const auto found = map.find(window);
  if (found == map.end())
    return 0;
  return found->second->WindowProc(window, message, wParam, lParam);
}

}  // namespace orvyn::launcher
