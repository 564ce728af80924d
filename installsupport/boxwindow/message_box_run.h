#pragma once
// The box exports' whole job: open the display, show the box modally over the owner on this
// thread, then bring the owner forward again.
#include <gtk/gtk.h>

#include <array>

namespace orvyn::installsupport::WinComponent {

// Null texts count as empty ones. 0 when there is no display or no button was pressed, else the
// pressed button's index + 1.
int RunMessageBox(GtkWindow* owner, const char16_t* caption, const char16_t* message,
                  const std::array<const char16_t*, 3>& buttonTexts, int buttonCount,
                  int defaultIndex, int iconKind);

// Shows the window and brings it to the front: 1 when it was, 0 when there is no such window.
int BringWindowToForeground(GtkWindow* window);

}  // namespace orvyn::installsupport::WinComponent
