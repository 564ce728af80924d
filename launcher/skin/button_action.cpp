/*
 * Turns a button's release into a window command: minimising happens within the call, closing
 * waits in the message queue.
 */
#include "launcher/skin/button_action.h"

#include "platform/ui/native_window.h"
#include "platform/ui/send_message.h"

namespace orvyn::launcher {

void MinimizeButtonAction::Execute() {
  platform::ShowWindow(m_target, platform::SW_MINIMIZE);
}

void CloseButtonAction::Execute() {
  platform::PostMessage(m_target, platform::WM_CLOSE, 0, 0);
}

}  // namespace orvyn::launcher
