#pragma once
// The title strip's one line of text: its font, colour, place and text, drawn at that place.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/paint_context.h"
#include "platform/ui/text_drawing.h"

namespace orvyn::launcher {

// Font weights and pitch-and-family values with Windows' numbers.
inline constexpr int FW_DONTCARE = 0;
inline constexpr int FW_BOLD = 700;
inline constexpr uint32_t FIXED_PITCH = 0x01;
inline constexpr uint32_t FF_MODERN = 0x30;

struct LabelFont {
  int height = 0;  // character height in pixels
  int weight = FW_DONTCARE;
  bool italic = false;
  uint32_t pitchAndFamily = 0;
  std::string faceName;  // empty: a face of the pitch and family asked for
};

class TextLabel {
 public:
  static constexpr size_t TEXT_CHARS = 260;  // with the terminator

  // Makes the label (a second call replaces the one there was).
  static TextLabel& Create();
  static TextLabel* Instance();
  static void Destroy();

  virtual ~TextLabel() = default;

  void SetColour(platform::ColorRef colour) { m_colour = colour; }
  void SetPosition(int x, int y) {
    m_x = x;
    m_y = y;
  }
  // Replaces the font; false when the font cannot be made (drawing then uses the stock fixed
  // font).
  bool CreateFont(const LabelFont& font);
  // At most 259 characters are kept.
  void SetText(std::u16string_view text);
  void SetBackgroundMode(int mode) { m_backgroundMode = mode; }
  void Draw(platform::PaintContext cr) const;

  const std::u16string& Text() const { return m_text; }
  platform::ColorRef Colour() const { return m_colour; }
  int X() const { return m_x; }
  int Y() const { return m_y; }
  // The style the text is drawn with now.
  platform::TextStyle Style() const;

 private:
  std::optional<platform::TextStyle> m_font;
  platform::TextStyle m_defaultFont;
  std::u16string m_text;
  platform::ColorRef m_colour = 0;
  int m_backgroundMode = platform::TRANSPARENT;
  int m_x = 0;
  int m_y = 0;
};

}  // namespace orvyn::launcher
