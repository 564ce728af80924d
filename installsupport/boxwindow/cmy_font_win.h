#pragma once
// A font made from the thirteen values and the face name that CreateFontW takes, kept until it is
// made anew or its holder goes.
#include "platform/ui/win32_api.h"

#include <string>
#include <string_view>

#include "installsupport/wincomponent/my_obj.h"

namespace orvyn::installsupport::WinComponent {

struct FontValues {
  int height = 0;
  int width = 0;
  int escapement = 0;
  int orientation = 0;
  int weight = FW_NORMAL;
  DWORD italic = FALSE;
  DWORD underline = FALSE;
  DWORD strikeOut = FALSE;
  DWORD charSet = DEFAULT_CHARSET;
  DWORD outPrecision = OUT_DEFAULT_PRECIS;
  DWORD clipPrecision = CLIP_DEFAULT_PRECIS;
  DWORD quality = DEFAULT_QUALITY;
  DWORD pitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
};

class CMyFont final : public MyObj {
 public:
  CMyFont() = default;
  ~CMyFont() override;

  // Lets go of the font held and makes one of these values; a failure is reported
  // (ReportComponentError) and leaves none.
  bool Create(const FontValues& values, std::u16string_view face);

  HFONT Handle() const { return m_font; }
  const FontValues& Values() const { return m_values; }
  const std::u16string& Face() const { return m_face; }

 private:
  void Delete();

  FontValues m_values;
  std::u16string m_face;
  HFONT m_font = nullptr;
};

}  // namespace orvyn::installsupport::WinComponent
