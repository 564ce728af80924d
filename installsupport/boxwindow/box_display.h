#pragma once
// The display the installer's boxes appear on, opened on the calling thread.
#include <gtk/gtk.h>

namespace orvyn::installsupport::WinComponent {

// Opens the display for GTK on this thread when it is not open yet; false when there is none.
bool OpenBoxDisplay();

// The window the caller handed over, or null when it is not a GTK window of an open display.
GtkWindow* AsOwnerWindow(GtkWindow* window);

}  // namespace orvyn::installsupport::WinComponent
