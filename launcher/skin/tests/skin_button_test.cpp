// A skin button's states and its action, driven through its procedure as the window layer
// would drive it.
#include <gtest/gtest.h>

#include "launcher/skin/skin_button.h"
#include "launcher/skin/skin_resources.h"

namespace orvyn::launcher {
namespace {

using platform::WM_KILLFOCUS;
using platform::WM_LBUTTONDOWN;
using platform::WM_LBUTTONUP;
using platform::WM_MOUSELEAVE;
using platform::WM_MOUSEMOVE;
using platform::WM_SETFOCUS;

// Counts its runs in the test's own variable, since the button owns the action and the test keeps
// no pointer to it.
class CountingAction final : public ButtonAction {
 public:
  explicit CountingAction(int& count) : ButtonAction(platform::NULL_WINDOW), m_count(count) {}
  void Execute() override { ++m_count; }

 private:
  int& m_count;
};

platform::Image Picture(int id) {
  return std::move(*platform::Image::FromResource(SKIN_RESOURCE_TYPE, id));
}

// Normal and pressed show the same picture but are stored as two images, so their addresses
// differ; the tests compare addresses, not pixels.
std::unique_ptr<SkinButton> CloseButton() {
  auto button = SkinButton::CreateDetached(platform::NULL_WINDOW);
  button->SetImages(Picture(CLOSE_NORMAL), Picture(CLOSE_NORMAL), Picture(CLOSE_HOVER),
                    Picture(CLOSE_MASK));
  return button;
}

// Calls the handler directly, without the subclass procedure or the map, where a detached button
// has no entry.
void Send(SkinButton& button, uint32_t message) {
  button.WindowProc(platform::NULL_WINDOW, message, 0, 0);
}

TEST(SkinButton, TakesItsSizeAndShapeFromTheMask) {
  auto button = CloseButton();
  button->Move(996, 5);
  EXPECT_EQ(button->Width(), 20);
  EXPECT_EQ(button->Height(), 20);
  EXPECT_EQ(button->X(), 996);
  // The region's size counts rectangles, not pixels: 20 rows with one black run each make 20.
  EXPECT_EQ(button->GetRegion().size(), 20u);
}

TEST(SkinButton, ShowsHoverUnderTheMouseAndPressedWhileHeld) {
  auto button = CloseButton();
  const platform::Image* normal = button->CurrentImage();
  Send(*button, WM_MOUSEMOVE);
  EXPECT_TRUE(button->IsHot());
  EXPECT_TRUE(button->IsTracking());
  const platform::Image* hover = button->CurrentImage();
  EXPECT_NE(hover, normal);
  // The button is hot and pressed at once here, and pressed wins when the picture is chosen.
  Send(*button, WM_LBUTTONDOWN);
  EXPECT_TRUE(button->IsPressed());
  EXPECT_NE(button->CurrentImage(), hover);
  // Leaving clears the hot and tracking flags but not the pressed one, which waits for the
  // release.
  Send(*button, WM_MOUSELEAVE);
  EXPECT_FALSE(button->IsHot());
  EXPECT_FALSE(button->IsTracking());
  Send(*button, WM_LBUTTONUP);
  EXPECT_FALSE(button->IsPressed());
  // With both flags clear the choice falls back to the very image object seen at the start.
  EXPECT_EQ(button->CurrentImage(), normal);
  // The focus makes it hot as the mouse does.
  Send(*button, WM_SETFOCUS);
  EXPECT_TRUE(button->IsHot());
  Send(*button, WM_KILLFOCUS);
  EXPECT_FALSE(button->IsHot());
}

TEST(SkinButton, RunsItsActionOnEveryReleaseItReceivesEvenAfterTheMouseLeft) {
  auto button = CloseButton();
  int executed = 0;
  button->SetAction(std::make_unique<CountingAction>(executed));
  Send(*button, WM_MOUSEMOVE);
  Send(*button, WM_LBUTTONDOWN);
  Send(*button, WM_MOUSELEAVE);  // dragged off the button, released outside
  Send(*button, WM_LBUTTONUP);
  EXPECT_EQ(executed, 1);
  // A second release with no press before it still runs the action, because the handler does not
  // look at the pressed flag.
  Send(*button, WM_LBUTTONUP);
  EXPECT_EQ(executed, 2);
}

// The handler tests for an action before running it, so a button that was given none only clears
// its pressed flag.
TEST(SkinButton, WithoutAnActionAReleaseDoesNothingButRedraw) {
  auto button = CloseButton();
  Send(*button, WM_LBUTTONDOWN);
  Send(*button, WM_LBUTTONUP);
  EXPECT_FALSE(button->IsPressed());
}

TEST(SkinButton, AWindowWithoutAControlIsAnsweredZero) {
  // No control was entered under this handle, so the lookup fails and the procedure answers by
  // itself.
  EXPECT_EQ(SkinButtonSubclassProc(12345, platform::WM_PAINT, 0, 0), 0);
}

}  // namespace
}  // namespace orvyn::launcher
