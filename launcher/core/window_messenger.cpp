/*
 * Carries the worker's messages to a window: Send goes through SendOwnMessage and returns the
 * window's answer, while Post goes straight to PostMessage and returns only its success flag, not
 * an answer.
 */
#include "launcher/core/window_messenger.h"

#include "launcher/core/own_messages.h"
#include "platform/ui/send_message.h"

namespace orvyn::launcher {

platform::LResult PlatformWindowMessenger::Send(platform::WindowHandle window, uint32_t message,
                                                platform::WParam wParam, platform::LParam lParam) {
  return SendOwnMessage(window, message, wParam, lParam);
}

bool PlatformWindowMessenger::Post(platform::WindowHandle window, uint32_t message,
                                   platform::WParam wParam, platform::LParam lParam) {
  return platform::PostMessage(window, message, wParam, lParam);
}

}  // namespace orvyn::launcher
