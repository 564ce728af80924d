/*
 * Draws styled text on a cairo context through Pango layouts. DrawText and TextOut both build a
 * layout with MakeLayout and hand it to Paint between cairo_save and cairo_restore, so neither the
 * colour nor the clip leaks to the caller. DrawText first measures the layout to place it in the
 * rectangle, while TextOut uses its point as it stands.
 */
#include "platform/ui/text_drawing.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>

namespace orvyn::platform {
namespace {

// The lowest byte is red: 0x0000FF gives red 255 / 255.0 = 1.0, with green and blue 0.
void SetColour(cairo_t* cr, ColorRef colour) {
  cairo_set_source_rgb(cr, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                       ((colour >> 16) & 0xFF) / 255.0);
}

struct LayoutDeleter {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using Layout = std::unique_ptr<PangoLayout, LayoutDeleter>;

Layout MakeLayout(cairo_t* cr, const std::string& text, const TextStyle& style) {
  Layout layout(pango_cairo_create_layout(cr));
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, style.family.c_str());
  // An absolute size is in device units rather than points, so a pixelHeight of 12 does not vary
  // with the resolution. The layout copies the description, which can therefore be freed below.
  pango_font_description_set_absolute_size(font, style.pixelHeight * PANGO_SCALE);
  pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout.get(), font);
  pango_font_description_free(font);
  pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
  return layout;
}

// The background goes first, or it would cover the text. It fills the logical extents, which span
// whole line heights and carry an offset when lines are aligned inside a wider box.
void Paint(cairo_t* cr, PangoLayout* layout, double x, double y, const TextStyle& style) {
  if (style.backgroundMode == OPAQUE) {
    PangoRectangle ink{};
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    SetColour(cr, style.background);
    cairo_rectangle(cr, x + logical.x, y + logical.y, logical.width, logical.height);
    cairo_fill(cr);
  }
  SetColour(cr, style.colour);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
}

}  // namespace

int DrawText(cairo_t* cr, std::string_view utf8, const Rect& rect, uint32_t format,
             const TextStyle& style) {
  std::string text(utf8);
  const bool single = (format & DT_SINGLELINE) != 0;
  if (single) {
    std::replace(text.begin(), text.end(), '\n', ' ');
  }
  Layout layout = MakeLayout(cr, text, style);
  // Clamped at 0 because Pango reads a width of -1 as no limit, so a rectangle with right before
  // left must not reach it as a negative number.
  pango_layout_set_width(layout.get(), std::max(0, rect.Width()) * PANGO_SCALE);
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  // DT_SINGLELINE wins over DT_WORDBREAK when both are given.
  if ((format & DT_WORDBREAK) == 0 || single) {
    pango_layout_set_width(layout.get(), -1);  // breaks only where the text has them
  }
  int width = 0;
  int height = 0;
  // Measured only after the width is settled, since wrapping changes the height.
  pango_layout_get_pixel_size(layout.get(), &width, &height);
  double x = rect.left;
  // For a rectangle from 10 to 110 and text 40 wide, x is 10 + (100 - 40) / 2 = 40. Text wider
  // than the rectangle starts left of it and overhangs both sides equally.
  if ((format & DT_CENTER) != 0) {
    x = rect.left + (rect.Width() - width) / 2.0;
  } else if ((format & DT_RIGHT) != 0) {
    x = rect.right - width;
  }
  if (pango_layout_get_width(layout.get()) >= 0) {
    // Wrapped text keeps its box; each line is aligned inside it.
    x = rect.left;
    pango_layout_set_alignment(layout.get(), (format & DT_CENTER) != 0  ? PANGO_ALIGN_CENTER
                                             : (format & DT_RIGHT) != 0 ? PANGO_ALIGN_RIGHT
                                                                        : PANGO_ALIGN_LEFT);
  }
  double y = rect.top;
  if (single && (format & DT_VCENTER) != 0) {
    y = rect.top + (rect.Height() - height) / 2.0;
  } else if (single && (format & DT_BOTTOM) != 0) {
    y = rect.bottom - height;
  }
  cairo_save(cr);
  if ((format & DT_NOCLIP) == 0) {
    cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
    cairo_clip(cr);
  }
  Paint(cr, layout.get(), x, y, style);
  cairo_restore(cr);
  // The full height of the layout, even where the clip cut some of it off.
  return height;
}

void TextOut(cairo_t* cr, int x, int y, std::u16string_view text, const TextStyle& style) {
  Layout layout = MakeLayout(cr, Utf8FromUtf16(text), style);
  cairo_save(cr);
  Paint(cr, layout.get(), x, y, style);
  cairo_restore(cr);
}

}  // namespace orvyn::platform
