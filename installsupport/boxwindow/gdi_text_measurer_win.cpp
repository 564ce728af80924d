/*
 * Measures text in the font selected into a device context, giving the line height and the running
 * offset at each unit boundary.
 */
#include "installsupport/boxwindow/gdi_text_measurer_win.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace orvyn::installsupport::WinComponent {

MeasuredText GdiTextMeasurer::MeasureText(std::u16string_view text) const {
  MeasuredText measured;
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(m_context, &metrics);
  measured.lineHeight = metrics.tmHeight;
  // One entry more than there are units: offsets[i] is where unit i starts and the last is the
  // full width. They stay 0 if the measuring below fails.
  measured.offsets.assign(text.size() + 1, 0);
  if (text.empty())
    return measured;
  // Each entry is how far the text reaches up to and including that unit.
  std::vector<INT> reach(text.size(), 0);
  SIZE size{};
  const auto* units = reinterpret_cast<const wchar_t*>(text.data());
  if (text.size() > static_cast<size_t>(INT_MAX) ||
      !::GetTextExtentExPointW(m_context, units, static_cast<int>(text.size()), INT_MAX, nullptr,
                               reach.data(), &size)) {
    return measured;
  }
  // Taking the maximum keeps the offsets from ever falling: reaches of 5, 4 and 9 give 0, 5, 5, 9.
  for (size_t i = 0; i < text.size(); ++i)
    measured.offsets[i + 1] = std::max(measured.offsets[i], static_cast<int>(reach[i]));
  return measured;
}

}  // namespace orvyn::installsupport::WinComponent
