#pragma once
// The installer's message box: an optional icon, the word-wrapped message and one to three
// buttons, sized to the message and centred on the owner. It answers the pressed button's
// index + 1, or 0 when it was closed otherwise.
#include <gtk/gtk.h>

#include <array>
#include <string>

#include "installsupport/boxwindow/message_box_run.h"
#include "installsupport/boxwindow/modal_window.h"
#include "installsupport/boxwindow/my_btn.h"
#include "installsupport/boxwindow/my_text_box.h"
#include "installsupport/wincomponent/message_box_controller.h"

namespace orvyn::installsupport::WinComponent {

// The classic dialog frame's parts: the layout adds them to the content, which gives the text its
// right margin and the buttons their bottom margin. The window manager draws the caption outside
// the window's content, so the caption's height is not part of it.
inline constexpr FrameMetrics BOX_FRAME{2, 1, 3, 23};

class MyMessageBox final : public ModalWindow, private MessageBoxButtons {
 public:
  MyMessageBox(int buttonCount, const std::array<std::u16string, BOX_MAX_BUTTONS>& buttonTexts,
               int defaultIndex, int iconKind, std::u16string message);

  int Result() const { return m_controller.Result(); }
  void PressButton(int index) { m_controller.PressButton(index, *this); }
  void MoveFocus(bool backward) { m_controller.MoveFocus(backward, *this); }

  // The icon's theme name for an icon kind, or null for none.
  static const char* IconName(int iconKind);

 protected:
  void OnCreate() override;
  bool OnKeyDown(const BoxKeyPress& press) override;
  bool OnChildKeyDown(int controlId, const BoxKeyPress& press) override;

 private:
  int FocusedButton() const override;
  bool IsButtonEnabled(int index) const override;
  void FocusButton(int index) override;
  void PostClose() override { CloseLater(); }

  MessageBoxController m_controller;
  std::u16string m_message;
  int m_iconKind;
  std::array<MyBtn, BOX_MAX_BUTTONS> m_buttons;
  MyTextBox m_textBox;
};

}  // namespace orvyn::installsupport::WinComponent
