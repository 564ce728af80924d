#pragma once
// How the progress bar looks, drawn with the platform's own calls. Internal to platform/ui.
#include "platform/ui/geometry.h"
#include "platform/ui/paint_context.h"
#include "platform/ui/window.h"

namespace orvyn::platform::detail {

inline constexpr ColorRef kProgressFrame = RGB(160, 160, 160);

// The background, the bar over the `filled` share (0 to 1) of the inside, a one-pixel frame.
void PaintProgressBar(PaintContext context, const Rect& client, double filled, ColorRef bar,
                      ColorRef background);

}  // namespace orvyn::platform::detail
