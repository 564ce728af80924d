/*
 * Holds the single title label and combines its settings into the style used for drawing. Create,
 * Instance and Destroy share one static slot, while Style is worked out afresh at each Draw, so
 * setter changes show at the next draw.
 */
#include "launcher/skin/text_label.h"

namespace orvyn::launcher {
namespace {

std::unique_ptr<TextLabel>& LabelSlot() {
  static std::unique_ptr<TextLabel> label;
  return label;
}

}  // namespace

// Replacing the label destroys the old one, so references and pointers obtained earlier become
// invalid.
TextLabel& TextLabel::Create() {
  LabelSlot() = std::make_unique<TextLabel>();
  return *LabelSlot();
}

TextLabel* TextLabel::Instance() {
  return LabelSlot().get();
}

void TextLabel::Destroy() {
  LabelSlot().reset();
}

// The old font is dropped first, so a negative height leaves the label on m_defaultFont. A face
// name wins over pitch and family; without one, a value such as 0x31 selects Monospace.
bool TextLabel::CreateFont(const LabelFont& font) {
  m_font.reset();
  if (font.height < 0)
    return false;
  platform::TextStyle style;
  if (!font.faceName.empty())
    style.family = font.faceName;
  else if ((font.pitchAndFamily & FIXED_PITCH) != 0 || (font.pitchAndFamily & 0xF0) == FF_MODERN)
    style.family = "Monospace";
  else
    style.family = "Sans";
  // A height of 0 asks for the face's usual size.
  style.pixelHeight = font.height > 0 ? font.height : m_defaultFont.pixelHeight;
  style.bold = font.weight >= FW_BOLD;
  m_font = style;
  return true;
}

void TextLabel::SetText(std::u16string_view text) {
  m_text.assign(text.substr(0, TEXT_CHARS - 1));
}

// Colour and background mode come from their own members and override whatever the font style
// holds.
platform::TextStyle TextLabel::Style() const {
  platform::TextStyle style = m_font ? *m_font : m_defaultFont;
  style.colour = m_colour;
  style.backgroundMode = m_backgroundMode;
  return style;
}

void TextLabel::Draw(platform::PaintContext cr) const {
  if (cr == nullptr)
    return;
  platform::TextOut(cr, m_x, m_y, m_text, Style());
}

}  // namespace orvyn::launcher
