/*
 * Turns mouse events into reactions that the window carries out, while keeping the hover, pressed
 * and drawn state of each button. Every event ends in Redraw, which records the look it asks for,
 * and a later release reads that record to decide on a click. The group holds plain pointers, so a
 * button joins in its constructor, leaves in its destructor and must not outlive its group.
 */
#include "installsupport/wincomponent/bmp_btn_state.h"

#include <algorithm>

namespace orvyn::installsupport::WinComponent {

BmpBtnState::BmpBtnState(BmpBtnGroup& group) : m_group(group) {
  m_group.Join(*this);
}

BmpBtnState::~BmpBtnState() {
  m_group.Leave(*this);
}

BmpBtnReaction BmpBtnState::Redraw(BmpBtnLook look) {
  m_drawn = look;
  BmpBtnReaction reaction;
  reaction.redraw = true;
  reaction.look = look;
  return reaction;
}

BmpBtnReaction BmpBtnState::OnMouseMove() {
  // Sets this button's hover flag and clears the others'; their drawn look stays until they get an
  // event of their own.
  m_group.HoverOnly(*this);
  BmpBtnReaction reaction = Redraw(m_pressed ? BmpBtnLook::Pressed : BmpBtnLook::Hover);
  reaction.trackLeave = true;
  return reaction;
}

BmpBtnReaction BmpBtnState::OnButtonDown() {
  m_pressed = true;
  return Redraw(BmpBtnLook::Pressed);
}

BmpBtnReaction BmpBtnState::OnButtonUp() {
  // Read before Redraw overwrites m_drawn. Press, leave, release gives no click, because leaving
  // has drawn the button Normal.
  const bool wasDrawnPressed = m_drawn == BmpBtnLook::Pressed;
  m_pressed = false;
  BmpBtnReaction reaction = Redraw(BmpBtnLook::Hover);
  reaction.click = wasDrawnPressed;
  return reaction;
}

BmpBtnReaction BmpBtnState::OnMouseLeave() {
  m_hovered = false;
  m_pressed = false;
  return Redraw(BmpBtnLook::Normal);
}

BmpBtnGroup& BmpBtnGroup::Process() {
  static BmpBtnGroup group;
  return group;
}

void BmpBtnGroup::Join(BmpBtnState& button) {
  m_buttons.push_back(&button);
}

void BmpBtnGroup::Leave(BmpBtnState& button) {
  m_buttons.erase(std::remove(m_buttons.begin(), m_buttons.end(), &button), m_buttons.end());
}

void BmpBtnGroup::HoverOnly(BmpBtnState& button) {
  for (BmpBtnState* other : m_buttons)
    other->m_hovered = other == &button;
}

}  // namespace orvyn::installsupport::WinComponent
