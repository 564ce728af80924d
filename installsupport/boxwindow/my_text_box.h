#pragma once
// The box's message: word-wrapped lines drawn where the layout measured them, in a scrolled view
// when they are taller than the box may be.
#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "installsupport/boxwindow/my_wnd.h"
#include "installsupport/wincomponent/wrapped_text.h"

namespace orvyn::installsupport::WinComponent {

class MyTextBox final : public MyWnd {
 public:
  // The text takes width x height of the container at (x, y); `scrolls` puts its lines in a view
  // of that size with a vertical scroll bar.
  void Create(int x, int y, int width, int height, std::u16string_view text,
              const WrappedText& lines, bool scrolls, MyWnd& owner, GtkFixed* container);

  // The width a vertical scroll bar takes from the text beside it.
  static int ScrollBarWidth();
  const std::u16string& Text() const { return m_text; }
  const WrappedText& Lines() const { return m_lines; }

 private:
  static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self);

  std::u16string m_text;
  WrappedText m_lines;
};

}  // namespace orvyn::installsupport::WinComponent
