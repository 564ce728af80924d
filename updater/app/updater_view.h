#pragma once
// UpdaterView: what the updater window shows: the action row, the item row and the progress bar,
// painted through a back buffer. One process-wide view, made when the window is created.

#include <atomic>
#include <memory>

#include "platform/ui/messages.h"
#include "updater/status/double_buffer_surface.h"
#include "updater/status/progress_bar.h"
#include "updater/status/status_label.h"

namespace orvyn::updater {

class UpdaterView {
 public:
  static UpdaterView& Create();
  static UpdaterView* Instance();

  void Attach(platform::WindowHandle window);
  // The progress bar's visibility and the visible flag: nothing is painted while it is clear.
  void Show(bool show);
  // Paints both rows into the back buffer and copies it to the window.
  void Paint(platform::PaintContext paint);
  // The back buffer for the window's client size (640 x 480 when it cannot be had).
  platform::PaintContext EnsureBackBuffer(platform::PaintContext paint,
                                          platform::WindowHandle window);

  StatusLabel& FirstRow() { return m_firstRow; }
  StatusLabel& SecondRow() { return m_secondRow; }
  ProgressBar& Progress() { return m_progress; }
  const DoubleBufferSurface& BackBuffer() const { return m_backBuffer; }
  bool IsVisible() const { return m_visible.load(); }

 private:
  platform::WindowHandle m_window = platform::NULL_WINDOW;
  std::atomic<bool> m_visible{false};
  StatusLabel m_firstRow;
  StatusLabel m_secondRow;
  ProgressBar m_progress;
  DoubleBufferSurface m_backBuffer;
};

// Releases the back buffer and the fonts and deletes the view.
void DestroyUpdaterView();

}  // namespace orvyn::updater
