#pragma once
// Text extents in a widget's font, through one Pango layout kept for all measurements.
#include <gtk/gtk.h>

#include "installsupport/wincomponent/text_measurer.h"

namespace orvyn::installsupport::WinComponent {

class PangoTextMeasurer final : public TextMeasurer {
 public:
  explicit PangoTextMeasurer(GtkWidget* widget);
  ~PangoTextMeasurer() override;
  PangoTextMeasurer(const PangoTextMeasurer&) = delete;
  PangoTextMeasurer& operator=(const PangoTextMeasurer&) = delete;

  TextExtent Measure(std::u16string_view text) const override;

  // A one-line layout in the widget's font, as the measurer and the painter both use it.
  static PangoLayout* CreateOneLineLayout(GtkWidget* widget);

 private:
  PangoLayout* m_layout;
};

}  // namespace orvyn::installsupport::WinComponent
