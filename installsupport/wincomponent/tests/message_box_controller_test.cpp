/*
 * Checks the access-key helpers, then drives a MessageBoxController with key presses against a
 * fake row of buttons that records the focus and counts the close requests. In the controller
 * tests FocusDefault comes first, then a key goes in through OnButtonKeyDown for a button or
 * OnKeyDown for the box itself. The answer is read from Result, which is 0 until a button is
 * pressed and that button's index + 1 afterwards.
 */
#include "installsupport/wincomponent/message_box_controller.h"

#include <gtest/gtest.h>

#include <vector>

#include "installsupport/wincomponent/access_key.h"

namespace orvyn::installsupport::WinComponent {
namespace {

class FakeButtons final : public MessageBoxButtons {
 public:
  explicit FakeButtons(int count) : m_enabled(count, true) {}
  int FocusedButton() const override { return m_focused; }
  // at() throws on an index outside the row, so a controller asking for a button that does not
  // exist fails the test.
  bool IsButtonEnabled(int index) const override { return m_enabled.at(index); }
  void FocusButton(int index) override { m_focused = index; }
  void PostClose() override { ++m_closes; }

  std::vector<bool> m_enabled;
  int m_focused = -1;
  int m_closes = 0;
};

using Texts = std::array<std::u16string, BOX_MAX_BUTTONS>;
const Texts kYesNoLater = {u"Yes(&Y)", u"No(&N)", u"Later"};

TEST(AccessKeyTest, FirstMarkGivesTheKey) {
  struct Case {
    std::u16string_view text;
    char16_t key;
  };
  // A mark is an ampersand and a character inside closed brackets; "&Y", "(&Y" and "(&)" therefore
  // give 0, and of two marks the first wins.
  const Case cases[] = {
      {u"Yes(&Y)", u'Y'}, {u"(&a)(&b)", u'a'}, {u"Save(&1) now", u'1'},
      {u"&Y", 0},         {u"(&Y", 0},         {u"(&)", 0},
      {u"", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AccessKey(c.text), c.key) << std::string(c.text.begin(), c.text.end());
  EXPECT_TRUE(AccessKeyMatches(u'Y', U'y'));
  EXPECT_TRUE(AccessKeyMatches(u'\u00e4', U'\u00c4'));
  EXPECT_FALSE(AccessKeyMatches(u'Y', U'n'));
  // 0 means no key on both sides, so it must not match itself, or a button without a mark would
  // answer a press that carries no character.
  EXPECT_FALSE(AccessKeyMatches(0, 0));
}

TEST(MessageBoxControllerTest, DefaultButtonTakesTheFocusWithinRange) {
  struct Case {
    int count;
    int defaultIndex;
    int focused;
  };
  const Case cases[] = {{2, 1, 1}, {2, 5, 1}, {3, -1, 0}, {1, 0, 0}, {0, 0, 0}, {7, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defaultIndex);
    MessageBoxController controller(c.count, kYesNoLater, c.defaultIndex);
    // Sized from the controller, since c.count may lie outside the range it keeps: with a count of
    // 7 the default index 2 is still the one focused.
    FakeButtons buttons(controller.ButtonCount());
    controller.FocusDefault(buttons);
    EXPECT_EQ(buttons.m_focused, c.focused);
    // Enter on the focused button answers its index + 1.
    EXPECT_TRUE(controller.OnButtonKeyDown(buttons.m_focused, {BoxKey::Return}, buttons));
    EXPECT_EQ(controller.Result(), c.focused + 1);
    EXPECT_EQ(buttons.m_closes, 1);
  }
}

TEST(MessageBoxControllerTest, AccessKeysPressTheirButtonInEitherCase) {
  struct Case {
    char32_t typed;
    int result;
  };
  // The third button has no mark, so the first letter of its text does not press it: 'l' is left
  // unhandled and closes nothing.
  const Case cases[] = {{U'y', 1}, {U'Y', 1}, {U'n', 2}, {U'N', 2}, {U'l', 0}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.typed));
    MessageBoxController controller(3, kYesNoLater, 0);
    FakeButtons buttons(3);
    controller.FocusDefault(buttons);
    EXPECT_EQ(controller.OnButtonKeyDown(0, {BoxKey::Other, c.typed}, buttons), c.result != 0);
    EXPECT_EQ(controller.Result(), c.result);
    EXPECT_EQ(buttons.m_closes, c.result != 0 ? 1 : 0);
  }
}

TEST(MessageBoxControllerTest, FocusMovesRoundTheButtons) {
  struct Case {
    const char* what;
    int from;
    BoxKeyPress press;
    std::vector<bool> enabled;
    int to;
  };
  // In a press the second member is the typed character and the third is Shift. With both other
  // buttons disabled the search ends where it began, and the key still counts as handled.
  const Case cases[] = {
      {"Tab from the last", 2, {BoxKey::Tab}, {true, true, true}, 0},
      {"Shift+Tab from the first", 0, {BoxKey::Tab, 0, true}, {true, true, true}, 2},
      {"Right", 0, {BoxKey::Right}, {true, true, true}, 1},
      {"Down", 1, {BoxKey::Down}, {true, true, true}, 2},
      {"Left from the first", 0, {BoxKey::Left}, {true, true, true}, 2},
      {"Up", 2, {BoxKey::Up}, {true, true, true}, 1},
      {"a disabled button is skipped", 0, {BoxKey::Tab}, {true, false, true}, 2},
      {"only once", 0, {BoxKey::Tab}, {true, false, false}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageBoxController controller(3, kYesNoLater, c.from);
    FakeButtons buttons(3);
    buttons.m_enabled = c.enabled;
    controller.FocusDefault(buttons);
    EXPECT_TRUE(controller.OnButtonKeyDown(c.from, c.press, buttons));
    EXPECT_EQ(buttons.m_focused, c.to);
    EXPECT_EQ(controller.Result(), 0);
  }
}

TEST(MessageBoxControllerTest, WithoutAFocusedButtonTheStepStartsAfterTheDefault) {
  MessageBoxController controller(3, kYesNoLater, 0);
  FakeButtons buttons(3);
  controller.FocusDefault(buttons);
  buttons.m_focused = -1;
  EXPECT_TRUE(controller.OnKeyDown({BoxKey::Tab}, buttons));
  // The step is taken from button 1, the one after the default 0, so Tab lands on 2.
  EXPECT_EQ(buttons.m_focused, 2);
  // Enter and the arrows mean nothing to the box itself.
  EXPECT_FALSE(controller.OnKeyDown({BoxKey::Return}, buttons));
  EXPECT_FALSE(controller.OnKeyDown({BoxKey::Left}, buttons));
  EXPECT_EQ(controller.Result(), 0);
}

}  // namespace
}  // namespace orvyn::installsupport::WinComponent
