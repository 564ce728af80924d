#pragma once
// How the worker reaches the launcher window: synchronous sends (the answer comes back after the
// window's thread handled the message, a box included) and posts. Tests record the messages and
// answer them in place of a window.
#include <cstdint>

#include "platform/ui/messages.h"

namespace orvyn::launcher {

class WindowMessenger {
 public:
  virtual ~WindowMessenger() = default;
  virtual platform::LResult Send(platform::WindowHandle window, uint32_t message,
                                 platform::WParam wParam, platform::LParam lParam) = 0;
  virtual bool Post(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                    platform::LParam lParam) = 0;
};

// Through the window layer's SendMessage and PostMessage; a send of the launcher window's private
// messages carries the proof that it comes from this process (own_messages.h).
class PlatformWindowMessenger final : public WindowMessenger {
 public:
  platform::LResult Send(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                         platform::LParam lParam) override;
  bool Post(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
            platform::LParam lParam) override;
};

}  // namespace orvyn::launcher
