#pragma once
// StatusLabel: one line of status text of the updater's and the boot program's status windows,
// drawn with a small fixed-pitch font into a rectangle. The task thread may set the text while
// the window thread draws it, so a draw always sees a whole text.

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/ui/paint_context.h"
#include "updater/status/text_format.h"

namespace orvyn::updater {

struct LabelFont;

class StatusLabel {
 public:
  static constexpr size_t TEXT_FIELD = 1024;  // UTF-16 units with the terminator
  static constexpr int FONT_HEIGHT = 12;      // pixels

  StatusLabel();
  virtual ~StatusLabel();
  StatusLabel(const StatusLabel&) = delete;
  StatusLabel& operator=(const StatusLabel&) = delete;

  // Keeps at most 1,023 units (never half of a surrogate pair).
  void SetText(const std::u16string& text);
  void ClearText();
  std::u16string GetText() const;
  // Note the order of the arguments.
  void SetRect(int top, int left, int bottom, int right);
  void SetFormat(uint32_t format);
  void SetColour(Colour colour);
  void SetBkMode(int mode);
  LabelRect GetRect() const;

  // Draws the text in its rectangle (clipped to it) with the format, colour and background mode.
  void Draw(platform::PaintContext context) const;
  // Draws a given narrow text (in the ANSI code page) at a point, without the rectangle.
  void DrawAnsi(platform::PaintContext context, const std::string& text, int x, int y,
                Colour colour, int mode) const;
  // Releases the font; drawing afterwards does nothing.
  void Destroy();

 private:
  mutable std::mutex m_lock;
  LabelFont* m_font = nullptr;
  std::u16string m_text;
  Colour m_colour = COLOUR_BLACK;
  int m_bkMode = BK_OPAQUE;
  int m_length = -1;  // -1: the whole text
  LabelRect m_rect;
  uint32_t m_format = DT_SINGLELINE | DT_BOTTOM;
};

}  // namespace orvyn::updater
