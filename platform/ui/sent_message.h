#pragma once
// A message sent to a window that another thread serves; its answer comes back through done.
// Internal to platform/ui.
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/ui/messages.h"

namespace orvyn::platform::detail {

struct SentMessage {
  WindowHandle window;
  uint32_t message;
  WParam wParam;
  LParam lParam;
  std::function<void()> started;
  // Runs exactly once: with the answer, or none when the message could not be handled.
  std::function<void(std::optional<LResult>)> done;
};

}  // namespace orvyn::platform::detail
