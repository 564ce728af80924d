#pragma once
// What the message box does with presses and keys: the result it answers, which button takes the
// focus next, and when it closes. The window behind it is a seam, so this runs without a display.
#include <array>
#include <string>

#include "installsupport/wincomponent/message_box_layout.h"

namespace orvyn::installsupport::WinComponent {

// The box's buttons and window as the controller sees them.
class MessageBoxButtons {
 public:
  virtual ~MessageBoxButtons() = default;
  // The index of the button holding the keyboard focus, or -1.
  virtual int FocusedButton() const = 0;
  virtual bool IsButtonEnabled(int index) const = 0;
  virtual void FocusButton(int index) = 0;
  // Asks the window to close once the current event is handled.
  virtual void PostClose() = 0;
};

enum class BoxKey { Return, Tab, Left, Up, Right, Down, Other };

struct BoxKeyPress {
  BoxKey key = BoxKey::Other;
  char32_t character = 0;  // what the key types, 0 for none
  bool shift = false;
};

// The focus index after one step from focusIndex over count buttons: backward from the first goes
// to the last, forward from the last to the first. A disabled button is stepped over once; -1
// when the second button tried is disabled too.
int NextFocusIndex(int focusIndex, bool backward, int count, const MessageBoxButtons& buttons);

class MessageBoxController {
 public:
  // Null texts are passed as empty ones; the count is kept within 1-3 and the default index within
  // the buttons.
  MessageBoxController(int buttonCount, const std::array<std::u16string, BOX_MAX_BUTTONS>& texts,
                       int defaultIndex);

  int ButtonCount() const { return m_buttonCount; }
  int DefaultIndex() const { return m_defaultIndex; }
  const std::u16string& ButtonText(int index) const { return m_texts[index]; }
  // The pressed button's index + 1, or 0 while none was pressed.
  int Result() const { return m_result; }

  // The layout's last step: the default button takes the focus.
  void FocusDefault(MessageBoxButtons& buttons);
  void PressButton(int index, MessageBoxButtons& buttons);
  void MoveFocus(bool backward, MessageBoxButtons& buttons);
  // A key the box itself receives (or a focused button passes on): access keys and Tab.
  bool OnKeyDown(const BoxKeyPress& press, MessageBoxButtons& buttons);
  // A key on a focused button: Enter presses it, the arrows move the focus; anything else goes to
  // OnKeyDown. True when the key was used.
  bool OnButtonKeyDown(int index, const BoxKeyPress& press, MessageBoxButtons& buttons);

 private:
  int m_buttonCount;
  std::array<std::u16string, BOX_MAX_BUTTONS> m_texts;
  int m_defaultIndex;
  int m_focusIndex = 0;
  int m_result = 0;
};

}  // namespace orvyn::installsupport::WinComponent
