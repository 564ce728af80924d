#pragma once
// The status label's font and its drawing with the platform's own text calls. Internal to the
// status pieces.
#include <string>
#include <string_view>

#include "platform/ui/paint_context.h"
#include "updater/status/text_format.h"

namespace orvyn::updater {

struct LabelFont;

// A small fixed-pitch font of the given character height in pixels.
LabelFont* NewLabelFont(int pixelHeight);
void DeleteLabelFont(LabelFont* font);

// Lays the text out in the rectangle by the format and draws it clipped to the rectangle, the
// background behind its lines in opaque mode.
void DrawLabelText(platform::PaintContext context, const LabelFont& font, std::u16string_view text,
                   const LabelRect& rect, uint32_t format, Colour colour, int mode);
// One line of narrow text with its top-left corner at (x, y).
void DrawLabelLine(platform::PaintContext context, const LabelFont& font, const std::string& text,
                   int x, int y, Colour colour, int mode);

}  // namespace orvyn::updater
