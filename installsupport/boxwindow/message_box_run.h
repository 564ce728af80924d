#pragma once
// The box exports' whole job: show the box modally over the owner on this thread, then bring the
// owner forward again.
#include <array>

#include "installsupport/boxwindow/box_owner.h"

namespace orvyn::installsupport::WinComponent {

inline constexpr int ICON_WARNING = 1;
inline constexpr int ICON_ERROR = 2;
inline constexpr int ICON_INFORMATION = 3;

// Null texts count as empty ones. 0 when there is no display or no button was pressed, else the
// pressed button's index + 1.
int RunMessageBox(BrixWindow owner, const char16_t* caption, const char16_t* message,
                  const std::array<const char16_t*, 3>& buttonTexts, int buttonCount,
                  int defaultIndex, int iconKind);

// Shows the window and brings it to the front: non-zero when it was, 0 when there is no such
// window.
int BringWindowToForeground(BrixWindow window);

}  // namespace orvyn::installsupport::WinComponent
