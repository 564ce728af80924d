#pragma once
// A title-strip button drawn from pictures: normal, pressed and hover, shaped by a mask whose
// black pixels are the button. It is hot while it has the focus or the mouse is over it, and runs
// its action on every release it receives (it keeps the mouse from the press, so a release outside
// still counts).
#include <memory>
#include <optional>

#include "launcher/skin/button_action.h"
#include "launcher/skin/skin_control.h"
#include "platform/ui/image.h"

namespace orvyn::launcher {

class SkinButton final : public SkinControl {
 public:
  // The object, its child window on the parent, the subclassing and the map entry; null when the
  // window cannot be made.
  static std::unique_ptr<SkinButton> Create(platform::WindowHandle parent);
  // A button without a window, for driving its procedure directly.
  static std::unique_ptr<SkinButton> CreateDetached(platform::WindowHandle parent);

  platform::LResult WindowProc(platform::WindowHandle window, uint32_t message,
                               platform::WParam wParam, platform::LParam lParam) override;

  // The mask's size becomes the button's, its black pixels the button's shape.
  void SetImages(platform::Image normal, platform::Image pressed, platform::Image hover,
                 platform::Image mask);
  // The button owns its action.
  void SetAction(std::unique_ptr<ButtonAction> action) { m_action = std::move(action); }

  bool IsHot() const { return m_hot; }
  bool IsPressed() const { return m_pressed; }
  bool IsTracking() const { return m_tracking; }
  // The picture the button shows now.
  const platform::Image* CurrentImage() const;

 private:
  explicit SkinButton(platform::WindowHandle parent) : SkinControl(parent) {}
  void Paint(platform::WindowHandle window);

  bool m_tracking = false;
  std::unique_ptr<ButtonAction> m_action;
  bool m_hot = false;
  bool m_pressed = false;
  std::optional<platform::Image> m_normalImage;
  std::optional<platform::Image> m_pressedImage;
  std::optional<platform::Image> m_hoverImage;
  std::optional<platform::Image> m_maskImage;
};

}  // namespace orvyn::launcher
