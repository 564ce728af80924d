#include "installsupport/boxwindow/my_text_box.h"

#include "installsupport/boxwindow/pango_text_measurer.h"

namespace orvyn::installsupport::WinComponent {

void MyTextBox::Create(int x, int y, int width, int height, std::u16string_view text,
                       const WrappedText& lines, bool scrolls, MyWnd& owner, GtkFixed* container) {
  m_owner = &owner;
  m_controlId = NextControlId();
  m_text = text;
  m_lines = lines;
  GtkWidget* area = gtk_drawing_area_new();
  Attach(area);
  // The text is drawn by hand; its accessible name lets a screen reader read it out.
  atk_object_set_name(gtk_widget_get_accessible(area), ToUtf8(m_text).c_str());
  g_signal_connect(area, "draw", G_CALLBACK(&MyTextBox::OnDraw), this);
  if (!scrolls) {
    gtk_widget_set_size_request(area, width, height);
    gtk_fixed_put(container, area, x, y);
    return;
  }
  GtkWidget* view = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(view), GTK_POLICY_NEVER, GTK_POLICY_ALWAYS);
  // A bar beside the text, where the layout kept room for it, not one drawn over the lines.
  gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(view), FALSE);
  gtk_widget_set_size_request(view, width, height);
  gtk_widget_set_size_request(area, width - ScrollBarWidth(), m_lines.height);
  gtk_container_add(GTK_CONTAINER(view), area);
  gtk_fixed_put(container, view, x, y);
}

int MyTextBox::ScrollBarWidth() {
  GtkWidget* bar = gtk_scrollbar_new(GTK_ORIENTATION_VERTICAL, nullptr);
  g_object_ref_sink(bar);
  int minimum = 0;
  int natural = 0;
  gtk_widget_get_preferred_width(bar, &minimum, &natural);
  g_object_unref(bar);
  return natural;
}

gboolean MyTextBox::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self) {
  auto* box = static_cast<MyTextBox*>(self);
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  GdkRGBA color;
  gtk_style_context_get_color(style, gtk_style_context_get_state(style), &color);
  gdk_cairo_set_source_rgba(cr, &color);

  // Only the lines in the part being drawn are laid out: a long text scrolls at no cost.
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  cairo_clip_extents(cr, &left, &top, &right, &bottom);
  PangoLayout* layout = PangoTextMeasurer::CreateOneLineLayout(widget);
  for (const WrappedLine& line : box->m_lines.lines) {
    if (line.length == 0 || line.y + line.height < top || line.y > bottom)
      continue;
    std::string utf8 = ToUtf8(std::u16string_view(box->m_text).substr(line.start, line.length));
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    cairo_move_to(cr, 0, line.y);
    pango_cairo_show_layout(cr, layout);
  }
  g_object_unref(layout);
  return TRUE;
}

}  // namespace orvyn::installsupport::WinComponent
