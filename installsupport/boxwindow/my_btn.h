#pragma once
// A push button of the box. Enter and the arrow keys go to its owner with the button's id, other
// keys to the owner as they are.
#include <gtk/gtk.h>

#include <functional>
#include <string_view>

#include "installsupport/boxwindow/my_wnd.h"

namespace orvyn::installsupport::WinComponent {

class MyBtn final : public MyWnd {
 public:
  // Places the button in the owner's container; onClick runs when it is clicked or activated.
  void Create(int x, int y, int width, int height, std::u16string_view text, MyWnd& owner,
              GtkFixed* container, std::function<void()> onClick);

  bool OnKeyDown(const BoxKeyPress& press) override;

  // GTK's mnemonic form of a text that marks access keys with '&' ("&&" is a plain '&').
  static std::string MnemonicLabel(std::u16string_view text);

 private:
  static void OnClicked(GtkButton* button, gpointer self);

  std::function<void()> m_onClick;
};

}  // namespace orvyn::installsupport::WinComponent
