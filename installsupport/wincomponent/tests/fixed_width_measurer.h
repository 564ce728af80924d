#pragma once
// A font of 8 × 16 pixels per UTF-16 unit, for exact line-breaking arithmetic; it counts how
// often it is asked.
#include "installsupport/wincomponent/text_measurer.h"

namespace orvyn::installsupport::WinComponent {

class FixedWidthMeasurer final : public TextMeasurer {
 public:
  static constexpr int GLYPH_WIDTH = 8;
  static constexpr int LINE_HEIGHT = 16;
  MeasuredText MeasureText(std::u16string_view text) const override {
    ++measurements;
    MeasuredText measured;
    measured.lineHeight = LINE_HEIGHT;
    measured.offsets.resize(text.size() + 1);
    for (size_t i = 0; i <= text.size(); ++i)
      measured.offsets[i] = static_cast<int>(i) * GLYPH_WIDTH;
    return measured;
  }
  mutable int measurements = 0;
};

}  // namespace orvyn::installsupport::WinComponent
