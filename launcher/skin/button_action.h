#pragma once
// What a skin button does when it is released: nothing, minimise its window, or ask it to close.
#include "platform/ui/messages.h"

namespace orvyn::launcher {

class ButtonAction {
 public:
  explicit ButtonAction(platform::WindowHandle target) : m_target(target) {}
  virtual ~ButtonAction() = default;
  virtual void Execute() {}

 protected:
  platform::WindowHandle m_target;
};

class MinimizeButtonAction final : public ButtonAction {
 public:
  using ButtonAction::ButtonAction;
  void Execute() override;
};

// Posted, not sent: the close question must not run inside the button's own message.
class CloseButtonAction final : public ButtonAction {
 public:
  using ButtonAction::ButtonAction;
  void Execute() override;
};

}  // namespace orvyn::launcher
