#pragma once
// A read-only rich edit control of the system's rich edit library, blue text on black in a
// Japanese face. The library is loaded while any such control object lives.
#include <string_view>

#include "installsupport/boxwindow/my_wnd_win.h"

namespace orvyn::installsupport::WinComponent {

inline constexpr const wchar_t* RICH_EDIT_CLASS = L"RichEdit20W";
inline constexpr const wchar_t* RICH_EDIT_LIBRARY = L"RICHED20.DLL";
// The proportional Gothic face of Japanese systems, in full-width Latin letters.
inline constexpr const wchar_t* RICH_EDIT_FACE = L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";

class MyRichEdit : public MyWnd {
 public:
  MyRichEdit();
  ~MyRichEdit() override;

  // Background black; every character 11 points, blue, of the Shift-JIS set in RICH_EDIT_FACE;
  // paragraphs with a line spacing of 320 twips (rule 4).
  virtual void ApplyDefaultFormat();
  // CreateControl, then the text, formatted as above.
  virtual bool CreateWithText(int x, int y, int width, int height, std::u16string_view text,
                              MyWnd& owner);
  // A read-only, multi-line child of the owner's window with a vertical scroll bar, formatted.
  virtual bool CreateControl(int x, int y, int width, int height, MyWnd& owner);
};

}  // namespace orvyn::installsupport::WinComponent
