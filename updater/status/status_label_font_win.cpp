/*
 * Draws label text by handing it to the platform's text calls. The font is a stored text style
 * without colours; StyleFor completes a copy of it for each call. Wide text goes through
 * unchanged, while the narrow line is first converted from the ANSI code page.
 */
#include "platform/ui/win32_api.h"

#include "platform/core/ansi_code_page.h"
#include "platform/ui/text_drawing.h"
#include "updater/status/status_label_font.h"

namespace orvyn::updater {

struct LabelFont {
  platform::TextStyle style;
};

namespace {

// Works on a copy, so the shared font keeps no colour from an earlier call. A mode other than
// BK_OPAQUE counts as transparent.
platform::TextStyle StyleFor(const LabelFont& font, Colour colour, int mode) {
  platform::TextStyle style = font.style;
  style.colour = colour;
  style.backgroundMode = mode == BK_OPAQUE ? platform::OPAQUE : platform::TRANSPARENT;
  style.background = COLOUR_WHITE;
  return style;
}

// Characters outside the code page cannot come through here, which is why DrawLabelText takes
// UTF-16 directly.
std::u16string WideFromAnsi(const std::string& text) {
  platform::Utf16String wide;
  platform::AnsiToUtf16(text.data(), text.size(), false, wide);
  return wide;
}

}  // namespace

LabelFont* NewLabelFont(int pixelHeight) {
  auto* font = new LabelFont;
  // The face the system's fixed-pitch mapping picks when no such name is installed.
  font->style.family = "Courier New";
  font->style.pixelHeight = pixelHeight;
  return font;
}

void DeleteLabelFont(LabelFont* font) {
  delete font;
}

void DrawLabelText(platform::PaintContext context, const LabelFont& font, std::u16string_view text,
                   const LabelRect& rect, uint32_t format, Colour colour, int mode) {
  // The format flags are the system's own.
  platform::DrawText(context, text, {rect.left, rect.top, rect.right, rect.bottom}, format,
                     StyleFor(font, colour, mode));
}

void DrawLabelLine(platform::PaintContext context, const LabelFont& font, const std::string& text,
                   int x, int y, Colour colour, int mode) {
  platform::TextOut(context, x, y, WideFromAnsi(text), StyleFor(font, colour, mode));
}

}  // namespace orvyn::updater
