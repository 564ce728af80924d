#pragma once
// The steps of a box's run that each system takes its own way; message_box_run.cpp holds the run
// around them once.
#include <array>
#include <string>

#include "installsupport/boxwindow/box_owner.h"
#include "installsupport/wincomponent/message_box_layout.h"

namespace orvyn::installsupport::WinComponent {

struct BoxContent {
  std::u16string caption;
  std::u16string message;
  std::array<std::u16string, BOX_MAX_BUTTONS> buttonTexts;
  int buttonCount = 0;
  int defaultIndex = 0;
  int iconKind = 0;
};

// Readies this thread to show a box over owner and leaves in owner the window the box is to take.
// False when no box can be shown here.
bool PrepareBoxRun(BrixWindow& owner);

// Shows the box modally over owner on this thread: the pressed button's index + 1, or 0.
int ShowBox(BrixWindow owner, const BoxContent& content);

// ShowBox with the system's box class, which each system names in its own header.
template <class Box>
int ShowBoxOf(BrixWindow owner, const BoxContent& content) {
  Box box(content.buttonCount, content.buttonTexts, content.defaultIndex, content.iconKind,
          content.message);
  box.RunModal(owner, content.caption);
  return box.Result();
}

}  // namespace orvyn::installsupport::WinComponent
