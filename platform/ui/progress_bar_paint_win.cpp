/*
 * Draws the bar with GDI brushes, the frame last so that it lies over the background's edge.
 */
#include "platform/ui/win32_api.h"

#include "platform/ui/progress_bar_paint.h"

namespace orvyn::platform::detail {
namespace {

void Fill(HDC dc, const RECT& area, ColorRef colour) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(dc, &area, brush);
  ::DeleteObject(brush);
}

}  // namespace

void PaintProgressBar(PaintContext dc, const Rect& client, double filled, ColorRef bar,
                      ColorRef background) {
  const RECT whole{0, 0, client.Width(), client.Height()};
  Fill(dc, whole, background);
  // Right and bottom are exclusive and the cast drops fractions: 140 wide at 0.5 gives 1 + 69 =
  // 70, filling columns 1 to 69.
  const RECT done{1, 1, 1 + static_cast<LONG>((client.Width() - 2) * filled), client.Height() - 1};
  Fill(dc, done, bar);
  HBRUSH frame = ::CreateSolidBrush(kProgressFrame);
  ::FrameRect(dc, &whole, frame);
  ::DeleteObject(frame);
}

}  // namespace orvyn::platform::detail
