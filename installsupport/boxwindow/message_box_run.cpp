/*
 * Takes a box through its whole run: the system's step readies the thread, the texts are copied,
 * the box is shown modally and the owner is brought forward.
 */
#include "installsupport/boxwindow/message_box_run.h"

#include <string>

#include "installsupport/boxwindow/box_run_steps.h"

namespace orvyn::installsupport::WinComponent {
namespace {

std::u16string TextOrEmpty(const char16_t* text) {
  return text != nullptr ? std::u16string(text) : std::u16string();
}

}  // namespace

int RunMessageBox(BrixWindow owner, const char16_t* caption, const char16_t* message,
                  const std::array<const char16_t*, 3>& buttonTexts, int buttonCount,
                  int defaultIndex, int iconKind) {
  // The step takes owner by reference and may replace it, so the later calls must use the value it
  // leaves.
  if (!PrepareBoxRun(owner))
    return 0;
  BoxContent content;
  content.caption = TextOrEmpty(caption);
  content.message = TextOrEmpty(message);
  for (int i = 0; i < BOX_MAX_BUTTONS; ++i)
    content.buttonTexts[i] = TextOrEmpty(buttonTexts[i]);
  content.buttonCount = buttonCount;
  content.defaultIndex = defaultIndex;
  content.iconKind = iconKind;
  const int result = ShowBox(owner, content);
  // Its answer is dropped, so failing to raise the owner doesn't change the button result.
  BringWindowToForeground(owner);
  return result;
}

}  // namespace orvyn::installsupport::WinComponent
