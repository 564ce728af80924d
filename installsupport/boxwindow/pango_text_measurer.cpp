/*
 * Measures text by laying it out as a single line in one Pango layout, created for the widget at
 * construction, refilled by each measurement and released by the destructor.
 */
#include "installsupport/boxwindow/pango_text_measurer.h"

#include <string>

#include "installsupport/boxwindow/my_wnd.h"

namespace orvyn::installsupport::WinComponent {

PangoTextMeasurer::PangoTextMeasurer(GtkWidget* widget) : m_layout(CreateOneLineLayout(widget)) {}

PangoTextMeasurer::~PangoTextMeasurer() {
  g_object_unref(m_layout);
}

PangoLayout* PangoTextMeasurer::CreateOneLineLayout(GtkWidget* widget) {
  PangoLayout* layout = gtk_widget_create_pango_layout(widget, nullptr);
  // Line breaks are the breaker's business: here they are glyphs like any other character.
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  return layout;
}

TextExtent PangoTextMeasurer::Measure(std::u16string_view text) const {
  std::string utf8 = ToUtf8(text);
  // Replaces the text of the previous call, so even this const method changes the shared layout
  // and calls must not overlap.
  pango_layout_set_text(m_layout, utf8.data(), static_cast<int>(utf8.size()));
  int width = 0;
  int height = 0;
  pango_layout_get_pixel_size(m_layout, &width, &height);
  return {width, height};
}

}  // namespace orvyn::installsupport::WinComponent
