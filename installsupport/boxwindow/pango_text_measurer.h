#pragma once
// Text measured in a widget's font: the whole text laid out once by Pango, each cluster's advance
// put on the first unit of its text.
#include <gtk/gtk.h>

#include "installsupport/wincomponent/text_measurer.h"

namespace orvyn::installsupport::WinComponent {

class PangoTextMeasurer final : public TextMeasurer {
 public:
  explicit PangoTextMeasurer(GtkWidget* widget);
  ~PangoTextMeasurer() override;
  PangoTextMeasurer(const PangoTextMeasurer&) = delete;
  PangoTextMeasurer& operator=(const PangoTextMeasurer&) = delete;

  MeasuredText MeasureText(std::u16string_view text) const override;

  // A one-line layout in the widget's font, as the measurer and the painter both use it.
  static PangoLayout* CreateOneLineLayout(GtkWidget* widget);

 private:
  PangoLayout* m_layout;
};

}  // namespace orvyn::installsupport::WinComponent
