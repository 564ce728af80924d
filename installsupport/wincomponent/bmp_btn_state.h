#pragma once
// What a bitmap button shows and does as the mouse moves over it, presses, releases and leaves,
// apart from the window that draws it. Buttons share a group: the mouse over one of them means it
// is over none of the others.
#include <vector>

namespace orvyn::installsupport::WinComponent {

// The state bitmap a button is drawn with.
enum class BmpBtnLook { Normal, Hover, Pressed };

// What the window does after a mouse event: a click first, then the redraw.
struct BmpBtnReaction {
  bool redraw = false;
  BmpBtnLook look = BmpBtnLook::Normal;
  // Asks the system to report the mouse leaving the button.
  bool trackLeave = false;
  bool click = false;
};

class BmpBtnGroup;

class BmpBtnState {
 public:
  explicit BmpBtnState(BmpBtnGroup& group);
  ~BmpBtnState();
  BmpBtnState(const BmpBtnState&) = delete;
  BmpBtnState& operator=(const BmpBtnState&) = delete;

  BmpBtnReaction OnMouseMove();
  BmpBtnReaction OnButtonDown();
  // A click only when the button was drawn pressed: a press that left the button in between was
  // given up.
  BmpBtnReaction OnButtonUp();
  BmpBtnReaction OnMouseLeave();

  bool Hovered() const { return m_hovered; }
  bool Pressed() const { return m_pressed; }
  BmpBtnLook Drawn() const { return m_drawn; }

 private:
  friend class BmpBtnGroup;

  BmpBtnReaction Redraw(BmpBtnLook look);

  BmpBtnGroup& m_group;
  bool m_hovered = false;
  bool m_pressed = false;
  BmpBtnLook m_drawn = BmpBtnLook::Normal;
};

class BmpBtnGroup {
 public:
  BmpBtnGroup() = default;
  BmpBtnGroup(const BmpBtnGroup&) = delete;
  BmpBtnGroup& operator=(const BmpBtnGroup&) = delete;

  // The group of the process's bitmap buttons.
  static BmpBtnGroup& Process();

 private:
  friend class BmpBtnState;

  void Join(BmpBtnState& button);
  void Leave(BmpBtnState& button);
  // The hover state of every button of the group but this one is cleared.
  void HoverOnly(BmpBtnState& button);

  std::vector<BmpBtnState*> m_buttons;
};

}  // namespace orvyn::installsupport::WinComponent
