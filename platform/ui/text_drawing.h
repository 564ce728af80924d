#pragma once
// Text in windows, drawn with Pango the way the programs' labels ask for it (DrawText with its
// format flags, TextOut at a point).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/geometry.h"
#include "platform/ui/paint_context.h"
#include "platform/ui/window.h"

namespace orvyn::platform {

// DrawText format flags, with Windows' numbers. As there, the vertical ones (DT_VCENTER,
// DT_BOTTOM) act only together with DT_SINGLELINE.
inline constexpr uint32_t DT_TOP = 0x00;
inline constexpr uint32_t DT_LEFT = 0x00;
inline constexpr uint32_t DT_CENTER = 0x01;
inline constexpr uint32_t DT_RIGHT = 0x02;
inline constexpr uint32_t DT_VCENTER = 0x04;
inline constexpr uint32_t DT_BOTTOM = 0x08;
inline constexpr uint32_t DT_WORDBREAK = 0x10;
inline constexpr uint32_t DT_SINGLELINE = 0x20;
inline constexpr uint32_t DT_NOCLIP = 0x100;

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

struct TextStyle {
  // A fixed-pitch face, as the labels' FF_MODERN | FIXED_PITCH fonts ask for.
  std::string family = "Monospace";
  int pixelHeight = 12;  // character height in pixels
  bool bold = false;
  ColorRef colour = RGB(0, 0, 0);
  int backgroundMode = OPAQUE;  // OPAQUE fills behind the text's lines
  ColorRef background = RGB(255, 255, 255);
};

// Lays the text out in the rectangle by the flags and draws it clipped to the rectangle
// (unless DT_NOCLIP). Returns the height of the drawn text.
int DrawText(PaintContext context, std::u16string_view text, const Rect& rect, uint32_t format,
             const TextStyle& style);
int DrawText(PaintContext context, std::string_view utf8, const Rect& rect, uint32_t format,
             const TextStyle& style);
// One line with its top-left corner at (x, y).
void TextOut(PaintContext context, int x, int y, std::u16string_view text, const TextStyle& style);

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

}  // namespace orvyn::platform
