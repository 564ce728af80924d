/*
 * Drives a native progress control by messages to its window. Create must succeed first, since the
 * other methods address the window it stores. Range, position and colours are posted and take
 * effect when the window's thread handles them, while showing and hiding are direct calls.
 */
#include "updater/status/progress_bar.h"

#include "platform/ui/native_window.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/send_message.h"
#include "platform/ui/window.h"

namespace orvyn::updater {

bool ProgressBar::Create(platform::WindowHandle parent, int x, int y, int width, int height) {
  if (!platform::InitCommonControls())
    return false;
  platform::WindowCreation creation;
  creation.className = platform::PROGRESS_CLASS;
  creation.style = platform::WS_CHILD | platform::WS_VISIBLE | platform::PBS_SMOOTH;
  creation.x = x;
  creation.y = y;
  creation.width = width;
  creation.height = height;
  creation.parent = parent;
  m_window = platform::CreateWindow(creation);
  if (m_window == platform::NULL_WINDOW)
    return false;
  SetRange(0, 100);
  platform::SendMessage(m_window, platform::PBM_SETMARQUEE, 1, 0);
  platform::ShowWindow(m_window, platform::SW_HIDE);
  return true;
}

void ProgressBar::SetRange(int32_t minimum, int32_t maximum) {
  // The getters report the new range at once, even before the control has handled the message.
  m_minimum = minimum;
  m_maximum = maximum;
  // The minimum goes in the low 16 bits and the maximum in the high 16: 0 and 100 give 100 << 16 =
  // 0x640000. Higher bits of either value are cut off.
  platform::PostMessage(
      m_window, platform::PBM_SETRANGE, 0,
      static_cast<platform::LParam>((minimum & 0xFFFF) | ((maximum & 0xFFFF) << 16)));
}

void ProgressBar::SetPosition(int32_t position) {
  platform::PostMessage(m_window, platform::PBM_SETPOS, static_cast<platform::WParam>(position), 0);
}

void ProgressBar::SetBarColour(uint8_t red, uint8_t green, uint8_t blue) {
  platform::PostMessage(m_window, platform::PBM_SETBARCOLOR, 0, platform::RGB(red, green, blue));
}

void ProgressBar::SetBkColour(uint8_t red, uint8_t green, uint8_t blue) {
  platform::PostMessage(m_window, platform::CCM_SETBKCOLOR, 0, platform::RGB(red, green, blue));
}

void ProgressBar::Show(bool show) {
  platform::ShowWindow(m_window, show ? platform::SW_SHOW : platform::SW_HIDE);
}

}  // namespace orvyn::updater
