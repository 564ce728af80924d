/*
 * Lets callers with UTF-16 text use the UTF-8 DrawText, converting the text and passing every
 * other argument on unchanged.
 */
#include "platform/ui/text_drawing.h"

#include "platform/core/wide_text.h"

namespace orvyn::platform {

std::string Utf8FromUtf16(std::u16string_view text) {
  return Utf16ToUtf8(text);
}

int DrawText(PaintContext context, std::u16string_view text, const Rect& rect, uint32_t format,
             const TextStyle& style) {
  return DrawText(context, std::string_view(Utf8FromUtf16(text)), rect, format, style);
}

}  // namespace orvyn::platform
