#pragma once
// ProgressBar: the smooth progress bar control of the updater's and the boot program's status
// windows, over the platform's "msctls_progress32" child window. Position changes may come from
// a worker thread: they are posted, so a worker never waits for the window thread.

#include <cstdint>

#include "platform/ui/messages.h"

namespace orvyn::updater {

class ProgressBar {
 public:
  ProgressBar() = default;
  // The control dies with its parent.
  ~ProgressBar() = default;

  // Makes the control (child of the parent, smooth, range 0-100), then hides it.
  bool Create(platform::WindowHandle parent, int x, int y, int width, int height);
  void SetRange(int32_t minimum, int32_t maximum);
  void SetPosition(int32_t position);
  void SetBarColour(uint8_t red, uint8_t green, uint8_t blue);
  void SetBkColour(uint8_t red, uint8_t green, uint8_t blue);
  void Show(bool show);
  platform::WindowHandle Handle() const { return m_window; }
  int32_t Minimum() const { return m_minimum; }
  int32_t Maximum() const { return m_maximum; }

 private:
  platform::WindowHandle m_window = platform::NULL_WINDOW;
  int32_t m_minimum = 0;
  int32_t m_maximum = 100;
};

}  // namespace orvyn::updater
