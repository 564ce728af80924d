#pragma once
// DoubleBufferSurface: the off-screen surface a status window paints into and then copies to the
// screen in one piece, so a repaint never flickers. It is made again only when the window's size
// or the display's colour depth changes.

#include <cstdint>

#include "platform/ui/paint_context.h"

namespace orvyn::updater {

class DoubleBufferSurface {
 public:
  static constexpr int FALLBACK_WIDTH = 640;
  static constexpr int FALLBACK_HEIGHT = 480;

  DoubleBufferSurface() = default;
  ~DoubleBufferSurface();
  DoubleBufferSurface(const DoubleBufferSurface&) = delete;
  DoubleBufferSurface& operator=(const DoubleBufferSurface&) = delete;

  // Makes the buffer fit the size (a size of 0 or less takes 640 x 480) and the target's colour
  // depth, then clears it to white with a one-pixel black outline. Returns the context that draws
  // into the buffer, valid until the next call; null when no buffer could be made.
  platform::PaintContext Begin(platform::PaintContext target, int width, int height);
  // Copies the whole buffer to the target at (0, 0).
  void CopyTo(platform::PaintContext target) const;
  void Release();

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int Depth() const { return m_depth; }  // bits per pixel; -1 before the first paint
  // How often the buffer was made (a new size or depth makes it again).
  int BuildCount() const { return m_builds; }
  platform::ImageSurface Surface() const { return m_surface; }

  // The bits per pixel of the surface a context draws on.
  static int DepthOf(platform::PaintContext target);

 private:
  // Makes the surface and its context for the size and depth; false, with nothing kept, when the
  // system refuses.
  bool Build(platform::PaintContext target, int width, int height, int depth);
  // A white surface inside a one-pixel black outline.
  void Clear(int width, int height);

  platform::ImageSurface m_surface = nullptr;
  platform::PaintContext m_context = nullptr;
  int m_width = 0;
  int m_height = 0;
  int m_depth = -1;
  int m_builds = 0;
};

}  // namespace orvyn::updater
