/*
 * Decides what keys and presses do to a message box and reaches its window only through
 * MessageBoxButtons. A key on a focused button enters at OnButtonKeyDown, which falls back to
 * OnKeyDown for whatever it does not use itself. Both end in PressButton, which sets the result
 * and asks for the close, or in MoveFocus, which picks a button through NextFocusIndex.
 */
#include "installsupport/wincomponent/message_box_controller.h"

#include <algorithm>

#include "installsupport/wincomponent/access_key.h"

namespace orvyn::installsupport::WinComponent {

// With three buttons, forward from 2 tries 0 and, if that is disabled, 1; if both are disabled the
// answer is -1. A count of 0 or less is refused before any button is asked.
int NextFocusIndex(int focusIndex, bool backward, int count, const MessageBoxButtons& buttons) {
  if (count <= 0)
    return -1;
  auto step = [&](int index) {
    if (backward)
      return index - 1 < 0 ? count - 1 : index - 1;
    return index + 1 >= count ? 0 : index + 1;
  };
  int candidate = step(focusIndex);
  if (buttons.IsButtonEnabled(candidate))
    return candidate;
  candidate = step(candidate);
  return buttons.IsButtonEnabled(candidate) ? candidate : -1;
}

MessageBoxController::MessageBoxController(int buttonCount,
                                           const std::array<std::u16string, BOX_MAX_BUTTONS>& texts,
                                           int defaultIndex)
    : m_buttonCount(std::clamp(buttonCount, 1, BOX_MAX_BUTTONS)),
      m_texts(texts),
      // An index the box does not have would leave no button with the focus and Enter unusable.
      m_defaultIndex(std::clamp(defaultIndex, 0, m_buttonCount - 1)) {}

void MessageBoxController::FocusDefault(MessageBoxButtons& buttons) {
  buttons.FocusButton(m_defaultIndex);
  m_focusIndex = m_defaultIndex + 1;
}

void MessageBoxController::PressButton(int index, MessageBoxButtons& buttons) {
  // Stored as index + 1 so that 0 can mean no press yet.
  m_result = index + 1;
  buttons.PostClose();
}

void MessageBoxController::MoveFocus(bool backward, MessageBoxButtons& buttons) {
  int focused = buttons.FocusedButton();
  // The window's own answer wins, since a click or other code may have moved the focus; the
  // remembered index serves only when no button of the box has it.
  if (focused >= 0 && focused < m_buttonCount)
    m_focusIndex = focused;
  int next = NextFocusIndex(m_focusIndex, backward, m_buttonCount, buttons);
  // With no enabled button found, both the focus and the remembered index stay.
  if (next < 0)
    return;
  m_focusIndex = next;
  buttons.FocusButton(next);
}

bool MessageBoxController::OnKeyDown(const BoxKeyPress& press, MessageBoxButtons& buttons) {
  bool used = false;
  for (int i = 0; i < m_buttonCount; ++i) {
    // A text without an access key yields 0, which matches nothing, and neither does a key that
    // types no character.
    if (AccessKeyMatches(AccessKey(m_texts[i]), press.character)) {
      PressButton(i, buttons);
      used = true;
    }
  }
  if (press.key == BoxKey::Tab) {
    MoveFocus(press.shift, buttons);
    used = true;
  }
  return used;
}

bool MessageBoxController::OnButtonKeyDown(int index, const BoxKeyPress& press,
                                           MessageBoxButtons& buttons) {
  switch (press.key) {
    case BoxKey::Return:
      PressButton(index, buttons);
      return true;
    case BoxKey::Left:
    case BoxKey::Up:
      MoveFocus(true, buttons);
      // The arrow counts as used even when the focus could not move.
      return true;
    case BoxKey::Right:
    case BoxKey::Down:
      MoveFocus(false, buttons);
      return true;
    default:
      // Tab and access keys therefore work while a button has the focus.
      return OnKeyDown(press, buttons);
  }
}

}  // namespace orvyn::installsupport::WinComponent
