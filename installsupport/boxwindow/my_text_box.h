#pragma once
// The box's message: word-wrapped lines drawn where the layout measured them.
#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "installsupport/boxwindow/my_wnd.h"
#include "installsupport/wincomponent/wrapped_text.h"

namespace orvyn::installsupport::WinComponent {

class MyTextBox final : public MyWnd {
 public:
  void Create(int x, int y, int width, int height, std::u16string_view text,
              const WrappedText& lines, MyWnd& owner, GtkFixed* container);
  const std::u16string& Text() const { return m_text; }
  const WrappedText& Lines() const { return m_lines; }

 private:
  static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self);

  std::u16string m_text;
  WrappedText m_lines;
};

}  // namespace orvyn::installsupport::WinComponent
