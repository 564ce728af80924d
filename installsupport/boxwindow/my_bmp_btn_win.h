#pragma once
// A button drawn from bitmaps of the resources, one for each state (normal, the mouse over it,
// pressed, and a fourth), with a text centred over them. It lights up under the mouse, shows the
// press, and calls its click callback when released where it was pressed. The process's bitmap
// buttons form one group: the mouse is over one of them at most.
#include <array>
#include <string>

#include "installsupport/boxwindow/cmy_font_win.h"
#include "installsupport/boxwindow/my_bmp_win.h"
#include "installsupport/boxwindow/my_wnd_win.h"
#include "installsupport/wincomponent/bmp_btn_state.h"

namespace orvyn::installsupport::WinComponent {

inline constexpr const wchar_t* BMP_BTN_CLASS = L"DC_MYBMPBTN";

class MyBmpBtn : public MyWnd {
 public:
  using ClickCallback = void (*)(void* userData);

  MyBmpBtn();

  void OnLButtonDown() override;
  LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  bool RegisterWindowClass() override;
  const wchar_t* GetWindowClassName() const override { return BMP_BTN_CLASS; }

  // The state bitmaps' resource ids in the process's instance; 0 keeps the one held.
  virtual void SetBitmaps(int normal, int hover, int pressed, int fourth);
  // SetBitmaps, then the button shows the new ones.
  virtual void ChangeBitmaps(int normal, int hover, int pressed, int fourth);
  // Draws the look's bitmap and the text over it on the button's window.
  virtual void PaintButton(BmpBtnLook look);
  // A child of the owner's window of this class at that place and size.
  virtual bool CreateButton(int x, int y, int width, int height, MyWnd& owner);
  // CreateButton at the size of the normal bitmap.
  virtual bool CreateAtBitmapSize(int x, int y, MyWnd& owner);
  // CreateAtBitmapSize with the button's centre at (centreX, centreY).
  virtual bool CreateCentered(int centreX, int centreY, MyWnd& owner);

  void SetText(std::u16string text) { m_text = std::move(text); }
  void SetTextColour(COLORREF colour) { m_textColour = colour; }
  CMyFont& Font() { return m_font; }
  void SetClick(ClickCallback callback, void* userData);
  void FireClick();

  const BmpBtnState& State() const { return m_state; }
  const MyBmp& Bitmap(BmpBtnLook look) const { return m_bitmaps[static_cast<size_t>(look)]; }

 private:
  void React(const BmpBtnReaction& reaction);
  void PaintOn(HDC context, BmpBtnLook look);

  std::array<MyBmp, 4> m_bitmaps;
  CMyFont m_font;
  std::u16string m_text;
  COLORREF m_textColour = 0;
  ClickCallback m_click = nullptr;
  void* m_clickData = nullptr;
  BmpBtnState m_state;
  TRACKMOUSEEVENT m_leaveTracking{};
};

}  // namespace orvyn::installsupport::WinComponent
