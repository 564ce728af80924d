/*
 * Linux names every sender, so heartbeats go out with wParam 0.
 */
#include "updater/harness/caller_window.h"

namespace orvyn::updater::harness {

bool CallerWindow::KnowsSendersWithoutWindow() {
  return true;
}

}  // namespace orvyn::updater::harness
