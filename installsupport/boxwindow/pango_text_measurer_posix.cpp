#include "installsupport/boxwindow/pango_text_measurer.h"

#include <cstdint>
#include <string>
#include <vector>

#include "installsupport/boxwindow/my_wnd.h"

namespace orvyn::installsupport::WinComponent {
namespace {

// Where each UTF-16 unit's character starts in the UTF-8 text ToUtf8 makes of it (a pair as one
// four-byte character, a lone surrogate as U+FFFD); one more entry for the end.
std::vector<size_t> Utf8Starts(std::u16string_view text) {
  std::vector<size_t> starts(text.size() + 1, 0);
  size_t bytes = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    starts[i] = bytes;
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // The low half starts nothing: the character's advance stays with the high half.
      starts[i + 1] = bytes + 4;
      bytes += 4;
      ++i;
    } else {
      bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    }
  }
  starts[text.size()] = bytes;
  return starts;
}

}  // namespace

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

MeasuredText PangoTextMeasurer::MeasureText(std::u16string_view text) const {
  const std::string utf8 = ToUtf8(text);
  pango_layout_set_text(m_layout, utf8.data(), static_cast<int>(utf8.size()));
  MeasuredText measured;
  int width = 0;
  pango_layout_get_pixel_size(m_layout, &width, &measured.lineHeight);

  // Each cluster's advance (in Pango units) on the unit where its text starts.
  const std::vector<size_t> starts = Utf8Starts(text);
  std::vector<int64_t> advances(text.size() + 1, 0);
  size_t unit = 0;
  PangoLayoutIter* iter = pango_layout_get_iter(m_layout);
  do {
    if (pango_layout_iter_get_run(iter) == nullptr)
      continue;  // the end of the line
    const auto index = static_cast<size_t>(pango_layout_iter_get_index(iter));
    // Clusters come in visual order; a right-to-left run goes back, so look both ways.
    while (unit > 0 && starts[unit] > index)
      --unit;
    while (unit < text.size() && starts[unit + 1] <= index)
      ++unit;
    PangoRectangle logical;
    pango_layout_iter_get_cluster_extents(iter, nullptr, &logical);
    advances[unit] += logical.width;
  } while (pango_layout_iter_next_cluster(iter));
  pango_layout_iter_free(iter);

  // Rounded from the running sum, so rounding never adds up along a long line.
  measured.offsets.assign(text.size() + 1, 0);
  int64_t reach = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    reach += advances[i];
    measured.offsets[i + 1] = static_cast<int>(PANGO_PIXELS(reach));
  }
  return measured;
}

}  // namespace orvyn::installsupport::WinComponent
