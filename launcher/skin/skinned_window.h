#pragma once
// The launcher's main window as the player sees it: borderless, the size of the skin picture,
// centred on the primary screen, shaped by the picture's alpha, with the title strip's controls;
// it paints the skin and the label.
#include <optional>
#include <string>

#include "launcher/skin/frame_button_set.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/messages.h"

namespace orvyn::launcher {

class SkinnedWindow {
 public:
  SkinnedWindow() = default;
  ~SkinnedWindow() = default;
  SkinnedWindow(const SkinnedWindow&) = delete;
  SkinnedWindow& operator=(const SkinnedWindow&) = delete;

  // Makes the window hidden (the class's procedure sees its WM_CREATE), then its shape, the frame
  // buttons and the label. False, with nothing left behind, when the skin, the window or its
  // shape cannot be made.
  bool Create(const std::string& className, const std::string& title,
              FrameButtonSet::LabelTextSource labelText);
  // The skin and the label, for the window's WM_PAINT; false when the window cannot paint now.
  bool Paint() const;
  // Drops the skin and the frame buttons; the window itself goes with DestroyWindow.
  void Release();

  platform::WindowHandle Handle() const { return m_hwnd; }

  // (screen - size) / 2 on each axis, negative on a screen smaller than the skin.
  static platform::Rect CentredPlacement(int screenWidth, int screenHeight, int width, int height);

 private:
  platform::WindowHandle m_hwnd = platform::NULL_WINDOW;
  std::optional<platform::Image> m_skin;
};

}  // namespace orvyn::launcher
