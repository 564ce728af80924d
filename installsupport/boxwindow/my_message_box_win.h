#pragma once
// The installer's message box on Windows: an optional system icon, the word-wrapped message and
// one to three buttons, sized to the message and centred on the owner. It answers the pressed
// button's index + 1, or 0 when it was closed otherwise.
#include <array>
#include <string>

#include "installsupport/boxwindow/modal_window_win.h"
#include "installsupport/boxwindow/my_btn_win.h"
#include "installsupport/boxwindow/my_text_box_win.h"
#include "installsupport/wincomponent/message_box_controller.h"

namespace orvyn::installsupport::WinComponent {

inline constexpr const wchar_t* MESSAGE_BOX_CLASS = L"WinComponent_MyMessageBox_H";

class MyMessageBox final : public ModalWindow, private MessageBoxButtons {
 public:
  MyMessageBox(int buttonCount, const std::array<std::u16string, BOX_MAX_BUTTONS>& buttonTexts,
               int defaultIndex, int iconKind, std::u16string message);

  int Result() const { return m_controller.Result(); }
  void PressButton(int index) { m_controller.PressButton(index, *this); }
  void MoveFocus(bool backward) { m_controller.MoveFocus(backward, *this); }

  void RunModal(HWND owner, std::u16string_view title) override;
  void OnCreate() override;
  void OnPaint(HDC context) override;
  LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnKeyDown(UINT key) override;
  void OnChildKeyDown(int controlId, UINT key) override;
  bool RegisterWindowClass() override;
  const wchar_t* GetWindowClassName() const override { return MESSAGE_BOX_CLASS; }

  // The system icon of an icon kind, or null for none.
  static HICON LoadKindIcon(int iconKind);

 private:
  int FocusedButton() const override;
  bool IsButtonEnabled(int index) const override;
  void FocusButton(int index) override;
  void PostClose() override;

  MessageBoxController m_controller;
  std::u16string m_message;
  int m_iconKind;
  HICON m_icon = nullptr;
  int m_focusBeforeDeactivation = -1;
  std::array<MyBtn, BOX_MAX_BUTTONS> m_buttons;
  MyTextBox m_textBox;
};

}  // namespace orvyn::installsupport::WinComponent
