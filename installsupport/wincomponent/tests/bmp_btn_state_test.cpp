/*
 * Drives two button states of one group through scripted mouse events and checks, after each
 * event, the reaction returned, the look drawn and the hover flag of both buttons. Play turns a
 * Step's event into the matching handler call, and the loop in the first test compares the outcome
 * with that Step. The steps of a script build on each other, since the group and its buttons live
 * for a whole Case and are made anew for the next. A second test covers a button destroyed before
 * its group.
 */
#include "installsupport/wincomponent/bmp_btn_state.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace orvyn::installsupport::WinComponent {
namespace {

enum class Mouse { Move, Down, Up, Leave };

struct Step {
  int button;  // 0 or 1, two buttons of one group
  Mouse event;
  BmpBtnLook look;  // every event redraws
  bool click;
  std::array<bool, 2> hovered;  // both buttons' hover state afterwards
};

struct Case {
  const char* name;
  std::vector<Step> steps;
};

BmpBtnReaction Play(BmpBtnState& button, Mouse event) {
  switch (event) {
    case Mouse::Move:
      return button.OnMouseMove();
    case Mouse::Down:
      return button.OnButtonDown();
    case Mouse::Up:
      return button.OnButtonUp();
    case Mouse::Leave:
      return button.OnMouseLeave();
  }
  return {};
}

using L = BmpBtnLook;

TEST(BmpBtnStateTest, HoverPressLeaveAndClickAcrossAGroup) {
  // A press outlives the mouse moving to the other button but not a leave: in the last script
  // button 1 is released after button 0 took the hover and still clicks, while in the second the
  // leave drops the press, so the release after coming back clicks nothing.
  const Case cases[] = {
      {"a click",
       {{0, Mouse::Move, L::Hover, false, {true, false}},
        {0, Mouse::Down, L::Pressed, false, {true, false}},
        {0, Mouse::Move, L::Pressed, false, {true, false}},
        {0, Mouse::Up, L::Hover, true, {true, false}},
        {0, Mouse::Leave, L::Normal, false, {false, false}}}},
      {"a press that left the button is given up",
       {{0, Mouse::Move, L::Hover, false, {true, false}},
        {0, Mouse::Down, L::Pressed, false, {true, false}},
        {0, Mouse::Leave, L::Normal, false, {false, false}},
        {0, Mouse::Move, L::Hover, false, {true, false}},
        {0, Mouse::Up, L::Hover, false, {true, false}}}},
      {"a release pressed elsewhere",
       {{1, Mouse::Move, L::Hover, false, {false, true}},
        {1, Mouse::Up, L::Hover, false, {false, true}}}},
      {"the mouse over one button is over none of the others",
       {{0, Mouse::Move, L::Hover, false, {true, false}},
        {1, Mouse::Move, L::Hover, false, {false, true}},
        {1, Mouse::Down, L::Pressed, false, {false, true}},
        {0, Mouse::Move, L::Hover, false, {true, false}},
        {1, Mouse::Up, L::Hover, true, {true, false}},
        {0, Mouse::Leave, L::Normal, false, {false, false}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the buttons, so the group is destroyed after both of them.
    BmpBtnGroup group;
    BmpBtnState a(group);
    BmpBtnState b(group);
    std::array<BmpBtnState*, 2> buttons{&a, &b};
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const Step& step = c.steps[i];
      BmpBtnState& button = *buttons[step.button];
      const BmpBtnReaction reaction = Play(button, step.event);
      EXPECT_TRUE(reaction.redraw);
      EXPECT_EQ(reaction.look, step.look);
      EXPECT_EQ(button.Drawn(), step.look);
      EXPECT_EQ(reaction.click, step.click);
      // A move asks for leave tracking even when the button is already hovered or pressed, as in
      // the third step of the first script.
      EXPECT_EQ(reaction.trackLeave, step.event == Mouse::Move);
      EXPECT_EQ(a.Hovered(), step.hovered[0]);
      EXPECT_EQ(b.Hovered(), step.hovered[1]);
    }
  }
}

TEST(BmpBtnStateTest, AButtonLeavesItsGroupWhenItGoes) {
  BmpBtnGroup group;
  BmpBtnState stays(group);
  {
    BmpBtnState goes(group);
    goes.OnMouseMove();
  }
  // The group no longer reaches the button that went (the sanitizers see a use after its end).
  stays.OnMouseMove();
  EXPECT_TRUE(stays.Hovered());
}

}  // namespace
}  // namespace orvyn::installsupport::WinComponent
