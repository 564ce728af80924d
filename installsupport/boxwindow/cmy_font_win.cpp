/*
 * Holds one GDI font and deletes it when a new one is made or the holder goes. Create stores the
 * values and face first, so they show the latest request even when no font came of it.
 */
#include "installsupport/boxwindow/cmy_font_win.h"

#include "installsupport/boxwindow/component_error.h"

namespace orvyn::installsupport::WinComponent {

CMyFont::~CMyFont() {
  Delete();
}

void CMyFont::Delete() {
  if (m_font != nullptr)
    ::DeleteObject(m_font);
  // Clearing the handle keeps a later Delete from freeing it twice.
  m_font = nullptr;
}

bool CMyFont::Create(const FontValues& values, std::u16string_view face) {
  m_values = values;
  m_face = face;
  Delete();
  // CreateFontW needs a zero-terminated wchar_t name, which this copy provides.
  const std::wstring faceName(m_face.begin(), m_face.end());
  m_font = ::CreateFontW(values.height, values.width, values.escapement, values.orientation,
                         values.weight, values.italic, values.underline, values.strikeOut,
                         values.charSet, values.outPrecision, values.clipPrecision, values.quality,
                         values.pitchAndFamily, faceName.c_str());
  if (m_font == nullptr)
    return ReportComponentError(::GetLastError());
  return true;
}

}  // namespace orvyn::installsupport::WinComponent
