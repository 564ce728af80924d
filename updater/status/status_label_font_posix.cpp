/*
 * Draws label text through Pango on a cairo context. The font is just a Pango description, which
 * each drawing call lends to a fresh layout. DrawLabelText measures that layout, works out the
 * corner from the format flags and clips to the rectangle, while DrawLabelLine starts at the given
 * point without a clip. Both end in PaintLayout and release the layout before returning.
 */
#include <pango/pangocairo.h>

#include "platform/ui/text_drawing.h"
#include "updater/status/status_label_font.h"

namespace orvyn::updater {

struct LabelFont {
  PangoFontDescription* description = nullptr;
};

namespace {

// Red sits in the low byte, so 0x0000FF becomes (1, 0, 0).
void SetSourceColour(cairo_t* cairo, Colour colour) {
  cairo_set_source_rgb(cairo, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                       ((colour >> 16) & 0xFF) / 255.0);
}

// Draws the laid-out text at (x, y), behind it the background colour in opaque mode.
void PaintLayout(cairo_t* cairo, PangoLayout* layout, double x, double y, Colour colour, int mode) {
  // The background goes down first, or it would cover the text. It spans the text's logical box,
  // not the whole label.
  if (mode == BK_OPAQUE) {
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    SetSourceColour(cairo, COLOUR_WHITE);
    cairo_rectangle(cairo, x + logical.x, y + logical.y, logical.width, logical.height);
    cairo_fill(cairo);
  }
  SetSourceColour(cairo, colour);
  cairo_move_to(cairo, x, y);
  pango_cairo_show_layout(cairo, layout);
}

}  // namespace

LabelFont* NewLabelFont(int pixelHeight) {
  auto* font = new LabelFont;
  font->description = pango_font_description_new();
  pango_font_description_set_family(font->description, "Monospace");
  // Absolute sizes are in Pango units, 1024 to a pixel here: 12 pixels become 12288.
  pango_font_description_set_absolute_size(font->description, pixelHeight * PANGO_SCALE);
  return font;
}

void DeleteLabelFont(LabelFont* font) {
  if (!font)
    return;
  pango_font_description_free(font->description);
  delete font;
}

void DrawLabelText(platform::PaintContext cairo, const LabelFont& font, std::u16string_view wide,
                   const LabelRect& rect, uint32_t format, Colour colour, int mode) {
  const std::string text = platform::Utf8FromUtf16(wide);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  PangoLayout* layout = pango_cairo_create_layout(cairo);
  pango_layout_set_font_description(layout, font.description);
  const bool singleLine = (format & DT_SINGLELINE) != 0;
  pango_layout_set_single_paragraph_mode(layout, singleLine);
  // Only wrapped text gets a width; otherwise a long line runs on until the clip cuts it.
  if (!singleLine && (format & DT_WORDBREAK)) {
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));

  int textWidth = 0;
  int textHeight = 0;
  pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
  double x = rect.left;
  // The text is placed as one block: 200 pixels wide in a rectangle from 10 to 610, it starts at
  // 210 when centred and at 410 when right-aligned.
  if (format & DT_CENTER)
    x = rect.left + (width - textWidth) / 2.0;
  else if (format & DT_RIGHT)
    x = rect.right - textWidth;
  double y = rect.top;
  // The vertical flags count for single lines only; other text starts at the top.
  if (singleLine && (format & DT_VCENTER))
    y = rect.top + (height - textHeight) / 2.0;
  else if (singleLine && (format & DT_BOTTOM))
    y = rect.bottom - textHeight;

  // Without the save and restore the clip would stay on the caller's context.
  cairo_save(cairo);
  cairo_rectangle(cairo, rect.left, rect.top, width, height);
  cairo_clip(cairo);
  PaintLayout(cairo, layout, x, y, colour, mode);
  cairo_restore(cairo);
  g_object_unref(layout);
}

void DrawLabelLine(platform::PaintContext cairo, const LabelFont& font, const std::string& text,
                   int x, int y, Colour colour, int mode) {
  PangoLayout* layout = pango_cairo_create_layout(cairo);
  pango_layout_set_font_description(layout, font.description);
  pango_layout_set_single_paragraph_mode(layout, true);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  cairo_save(cairo);
  PaintLayout(cairo, layout, x, y, colour, mode);
  cairo_restore(cairo);
  g_object_unref(layout);
}

}  // namespace orvyn::updater
