/*
 * Supplies the GTK steps of a box's run: opening the display, showing the box and presenting its
 * owner afterwards.
 */
#include "installsupport/boxwindow/message_box_run.h"

#include "installsupport/boxwindow/box_display.h"
#include "installsupport/boxwindow/box_run_steps.h"
#include "installsupport/boxwindow/my_message_box.h"

namespace orvyn::installsupport::WinComponent {

bool PrepareBoxRun(BrixWindow& /*owner*/) {
  return OpenBoxDisplay();
}

int ShowBox(BrixWindow owner, const BoxContent& content) {
  return ShowBoxOf<MyMessageBox>(owner, content);
}

int BringWindowToForeground(BrixWindow window) {
  // A null owner, or one that isn't a GTK window, ends here with 0 before any widget call.
  window = AsOwnerWindow(window);
  if (window == nullptr)
    return 0;
  gtk_widget_show(GTK_WIDGET(window));
  gtk_window_present(window);
  return 1;
}

}  // namespace orvyn::installsupport::WinComponent
