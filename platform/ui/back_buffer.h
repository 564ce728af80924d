#pragma once
// An off-screen surface that a window paints into and then copies to the screen in one go, so
// the window never shows a half-drawn state. It is rebuilt only when the size changes.
#include "platform/ui/paint_context.h"
#include "platform/ui/window.h"

namespace orvyn::platform {

class BackBuffer {
 public:
  BackBuffer() = default;
  ~BackBuffer();
  BackBuffer(const BackBuffer&) = delete;
  BackBuffer& operator=(const BackBuffer&) = delete;

  // Makes the surface the given size (keeping it when it already is), clears it to `fill`
  // (NO_BACKGROUND keeps what it held) and returns a context drawing into it, valid until the
  // next Prepare. Null for sizes that are not positive.
  PaintContext Prepare(int width, int height, ColorRef fill);
  // Copies the whole surface to the target at (0, 0).
  void Present(PaintContext target) const;

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // How often the surface was made anew (for tests of the reuse).
  int Builds() const { return m_builds; }

 private:
  void Release();

  ImageSurface m_surface = nullptr;
  PaintContext m_context = nullptr;
  int m_width = 0;
  int m_height = 0;
  int m_builds = 0;
};

}  // namespace orvyn::platform
