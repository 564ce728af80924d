/*
 * Shows text that has already been wrapped: Create keeps its own copies of the text and lines and
 * hooks a GTK drawing area to OnDraw, which paints the lines at their measured heights.
 */
#include "installsupport/boxwindow/my_text_box.h"

#include "installsupport/boxwindow/pango_text_measurer.h"

namespace orvyn::installsupport::WinComponent {

void MyTextBox::Create(int x, int y, int width, int height, std::u16string_view text,
                       const WrappedText& lines, MyWnd& owner, GtkFixed* container) {
  m_owner = &owner;
  m_controlId = NextControlId();
  m_text = text;
  m_lines = lines;
  GtkWidget* area = gtk_drawing_area_new();
  Attach(area);
  gtk_widget_set_size_request(area, width, height);
  // The text is drawn by hand; its accessible name lets a screen reader read it out.
  atk_object_set_name(gtk_widget_get_accessible(area), ToUtf8(m_text).c_str());
  // The signal carries a plain pointer, so this object must outlive the drawing area's use of it.
  g_signal_connect(area, "draw", G_CALLBACK(&MyTextBox::OnDraw), this);
  gtk_fixed_put(container, area, x, y);
}

gboolean MyTextBox::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self) {
  auto* box = static_cast<MyTextBox*>(self);
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  GdkRGBA color;
  gtk_style_context_get_color(style, gtk_style_context_get_state(style), &color);
  gdk_cairo_set_source_rgba(cr, &color);

  PangoLayout* layout = PangoTextMeasurer::CreateOneLineLayout(widget);
  for (const WrappedLine& line : box->m_lines.lines) {
    if (line.length == 0)
      continue;
    // start and length count UTF-16 units, so the line is cut out before the conversion to UTF-8
    // changes the offsets.
    std::string utf8 = ToUtf8(std::u16string_view(box->m_text).substr(line.start, line.length));
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    cairo_move_to(cr, 0, line.y);
    pango_cairo_show_layout(cr, layout);
  }
  g_object_unref(layout);
  // TRUE stops further handlers of the draw signal.
  return TRUE;
}

}  // namespace orvyn::installsupport::WinComponent
