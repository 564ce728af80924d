#include "platform/ui/win32_api.h"

#include <string>

#include "platform/core/utf8_wide_win.h"
#include "platform/ui/text_drawing.h"

namespace orvyn::platform {
namespace {

// The font mapper finds a face with Japanese characters only when that character set is asked
// for; the default set draws them as nothing.
bool HasJapanese(std::wstring_view text) {
  for (const wchar_t c : text) {
    if ((c >= 0x3000 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) ||
        (c >= 0xFF00 && c <= 0xFFEF)) {
      return true;
    }
  }
  return false;
}

// The style's font, colours and background mode selected into the context for one drawing.
class StyleScope {
 public:
  StyleScope(HDC dc, const TextStyle& style, std::wstring_view text) : m_dc(dc) {
    // A negative height asks for the character height, not the cell's; the fixed pitch and
    // modern family pick a fixed-pitch face where the named one is missing.
    m_font = ::CreateFontW(-style.pixelHeight, 0, 0, 0, style.bold ? FW_BOLD : FW_NORMAL, FALSE,
                           FALSE, FALSE, HasJapanese(text) ? SHIFTJIS_CHARSET : DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                           FIXED_PITCH | FF_MODERN, WideFromUtf8(style.family).c_str());
    m_previousFont = ::SelectObject(dc, m_font);
    m_previousColour = ::SetTextColor(dc, style.colour);
    m_previousBackground = ::SetBkColor(dc, style.background);
    m_previousMode = ::SetBkMode(dc, style.backgroundMode);
  }
  ~StyleScope() {
    ::SetBkMode(m_dc, m_previousMode);
    ::SetBkColor(m_dc, m_previousBackground);
    ::SetTextColor(m_dc, m_previousColour);
    ::SelectObject(m_dc, m_previousFont);
    ::DeleteObject(m_font);
  }
  StyleScope(const StyleScope&) = delete;
  StyleScope& operator=(const StyleScope&) = delete;

 private:
  HDC m_dc;
  HFONT m_font;
  HGDIOBJ m_previousFont;
  COLORREF m_previousColour;
  COLORREF m_previousBackground;
  int m_previousMode;
};

}  // namespace

int DrawText(PaintContext context, std::string_view utf8, const Rect& rect, uint32_t format,
             const TextStyle& style) {
  const std::wstring text = WideFromUtf8(utf8);
  StyleScope scope(context, style, text);
  RECT area{rect.left, rect.top, rect.right, rect.bottom};
  // The flags are the system's own.
  return ::DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &area, format);
}

void TextOut(PaintContext context, int x, int y, std::u16string_view text, const TextStyle& style) {
  const std::wstring_view wide(reinterpret_cast<const wchar_t*>(text.data()), text.size());
  StyleScope scope(context, style, wide);
  ::TextOutW(context, x, y, wide.data(), static_cast<int>(wide.size()));
}

}  // namespace orvyn::platform
