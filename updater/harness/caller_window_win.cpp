/*
 * Without a window no sender is known, so heartbeats carry the caller's handle.
 */
#include "updater/harness/caller_window.h"

namespace orvyn::updater::harness {

bool CallerWindow::KnowsSendersWithoutWindow() {
  return false;
}

}  // namespace orvyn::updater::harness
