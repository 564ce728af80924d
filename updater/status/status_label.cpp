#include "updater/status/status_label.h"

#include <pango/pangocairo.h>

#include "platform/core/ansi_code_page.h"

namespace orvyn::updater {
namespace {

void SetSourceColour(cairo_t* cairo, Colour colour) {
  cairo_set_source_rgb(cairo, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                       ((colour >> 16) & 0xFF) / 255.0);
}

// Draws the laid-out text at (x, y), behind it the background colour in opaque mode.
void PaintLayout(cairo_t* cairo, PangoLayout* layout, double x, double y, Colour colour, int mode) {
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

StatusLabel::StatusLabel() {
  m_font = pango_font_description_new();
  pango_font_description_set_family(m_font, "Monospace");
  pango_font_description_set_absolute_size(m_font, FONT_HEIGHT * PANGO_SCALE);
}

StatusLabel::~StatusLabel() {
  Destroy();
}

void StatusLabel::Destroy() {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_font)
    pango_font_description_free(m_font);
  m_font = nullptr;
}

void StatusLabel::SetText(const std::u16string& text) {
  size_t length = std::min(text.size(), TEXT_FIELD - 1);
  if (length > 0 && length < text.size() && (text[length - 1] & 0xFC00) == 0xD800)
    --length;
  std::lock_guard<std::mutex> lock(m_lock);
  m_text.assign(text, 0, length);
}

void StatusLabel::ClearText() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_text.clear();
}

std::u16string StatusLabel::GetText() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_text;
}

void StatusLabel::SetRect(int top, int left, int bottom, int right) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_rect = {left, top, right, bottom};
}

LabelRect StatusLabel::GetRect() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_rect;
}

void StatusLabel::SetFormat(uint32_t format) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_format = format;
}

void StatusLabel::SetColour(Colour colour) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_colour = colour;
}

void StatusLabel::SetBkMode(int mode) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_bkMode = mode;
}

void StatusLabel::Draw(cairo_t* cairo) const {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!cairo || !m_font)
    return;
  std::string text;
  platform::Utf16ToAnsi(
      m_length < 0 ? platform::Utf16View(m_text) : platform::Utf16View(m_text).substr(0, m_length),
      false, text);
  const int width = m_rect.right - m_rect.left;
  const int height = m_rect.bottom - m_rect.top;
  if (width <= 0 || height <= 0)
    return;

  PangoLayout* layout = pango_cairo_create_layout(cairo);
  pango_layout_set_font_description(layout, m_font);
  const bool singleLine = (m_format & DT_SINGLELINE) != 0;
  pango_layout_set_single_paragraph_mode(layout, singleLine);
  if (!singleLine && (m_format & DT_WORDBREAK)) {
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));

  int textWidth = 0;
  int textHeight = 0;
  pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
  double x = m_rect.left;
  if (m_format & DT_CENTER)
    x = m_rect.left + (width - textWidth) / 2.0;
  else if (m_format & DT_RIGHT)
    x = m_rect.right - textWidth;
  double y = m_rect.top;
  if (singleLine && (m_format & DT_VCENTER))
    y = m_rect.top + (height - textHeight) / 2.0;
  else if (singleLine && (m_format & DT_BOTTOM))
    y = m_rect.bottom - textHeight;

  cairo_save(cairo);
  cairo_rectangle(cairo, m_rect.left, m_rect.top, width, height);
  cairo_clip(cairo);
  PaintLayout(cairo, layout, x, y, m_colour, m_bkMode);
  cairo_restore(cairo);
  g_object_unref(layout);
}

void StatusLabel::DrawAnsi(cairo_t* cairo, const std::string& text, int x, int y, Colour colour,
                           int mode) const {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!cairo || !m_font)
    return;
  PangoLayout* layout = pango_cairo_create_layout(cairo);
  pango_layout_set_font_description(layout, m_font);
  pango_layout_set_single_paragraph_mode(layout, true);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  cairo_save(cairo);
  PaintLayout(cairo, layout, x, y, colour, mode);
  cairo_restore(cairo);
  g_object_unref(layout);
}

}  // namespace orvyn::updater
