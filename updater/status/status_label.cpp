/*
 * Holds a status line's text, look and font behind one mutex, so setters and drawing can run on
 * different threads. The mutex is not recursive: a method holding it must not call another that
 * locks. Drawing keeps it until the text is out, so a setter may wait for a draw.
 */
#include "updater/status/status_label.h"

#include <algorithm>

#include "updater/status/status_label_font.h"

namespace orvyn::updater {
StatusLabel::StatusLabel() : m_font(NewLabelFont(FONT_HEIGHT)) {}

StatusLabel::~StatusLabel() {
  Destroy();
}

void StatusLabel::Destroy() {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_font)
    DeleteLabelFont(m_font);
  // Makes later draws return early and a second Destroy, such as the destructor's, do nothing.
  m_font = nullptr;
}

void StatusLabel::SetText(const std::u16string& text) {
  size_t length = std::min(text.size(), TEXT_FIELD - 1);
  // Only a shortened text can lose half a pair. With 1,030 units and a high surrogate at index
  // 1022, the length drops from 1,023 to 1,022.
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
  // Arguments come top first but are stored left first: SetRect(10, 20, 30, 200) becomes {20, 10,
  // 200, 30}.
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

void StatusLabel::Draw(platform::PaintContext context) const {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!context || !m_font)
    return;
  if (m_rect.right - m_rect.left <= 0 || m_rect.bottom - m_rect.top <= 0)
    return;
  // Drawn as the wide text it is: through the ANSI code page a row of another script would come
  // out as question marks.
  const std::u16string_view text =
      m_length < 0 ? std::u16string_view(m_text) : std::u16string_view(m_text).substr(0, m_length);
  DrawLabelText(context, *m_font, text, m_rect, m_format, m_colour, m_bkMode);
}

void StatusLabel::DrawAnsi(platform::PaintContext context, const std::string& text, int x, int y,
                           Colour colour, int mode) const {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!context || !m_font)
    return;
  DrawLabelLine(context, *m_font, text, x, y, colour, mode);
}

}  // namespace orvyn::updater
