#pragma once
// The base of the skinned child controls of the launcher's title strip: a child window of its
// own, placed and shaped by the control, whose messages reach the control's WindowProc through
// one subclass procedure and a map from window handle to control.
#include <cstdint>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/window.h"

namespace orvyn::launcher {

class SkinControl {
 public:
  virtual ~SkinControl();
  SkinControl(const SkinControl&) = delete;
  SkinControl& operator=(const SkinControl&) = delete;

  // The control's handling of a message of its window; the base handles nothing.
  virtual platform::LResult WindowProc(platform::WindowHandle window, uint32_t message,
                                       platform::WParam wParam, platform::LParam lParam);

  void Move(int x, int y);
  // Also moves the window to (m_x, m_y) with the new size.
  void Resize(int width, int height);
  // Asks for a repaint of the whole control, without erasing.
  void Invalidate();
  // Keeps a copy of the shape and gives it to the window.
  void SetRegion(const platform::Region& region);
  // The black pixels of a mask: each row's runs of them as rectangles.
  static platform::Region RegionFromMask(const platform::Image& mask);

  platform::WindowHandle Handle() const { return m_hwnd; }
  const platform::Region& GetRegion() const { return m_region; }
  int X() const { return m_x; }
  int Y() const { return m_y; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

 protected:
  explicit SkinControl(platform::WindowHandle parent) : m_parent(parent) {}
  // Makes the control's child window of the class and subclasses it; false when the window
  // cannot be made.
  bool CreateControlWindow(const char* className, uint32_t style);
  platform::LResult CallPreviousProc(platform::WindowHandle window, uint32_t message,
                                     platform::WParam wParam, platform::LParam lParam);

  platform::WindowProcedure m_previousWndProc;
  platform::WindowHandle m_parent;
  platform::WindowHandle m_hwnd = platform::NULL_WINDOW;
  platform::Region m_region;
  int m_x = 0;
  int m_y = 0;
  int m_width = 1;
  int m_height = 1;
};

// The one procedure of every skinned control: the mapped control's WindowProc, 0 for a window
// that has no control (any more).
platform::LResult SkinButtonSubclassProc(platform::WindowHandle window, uint32_t message,
                                         platform::WParam wParam, platform::LParam lParam);

}  // namespace orvyn::launcher
