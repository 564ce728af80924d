#pragma once
// A font of 8 × 16 pixels per UTF-16 unit, for exact line-breaking arithmetic.
#include "installsupport/wincomponent/text_measurer.h"

namespace orvyn::installsupport::WinComponent {

class FixedWidthMeasurer final : public TextMeasurer {
 public:
  static constexpr int GLYPH_WIDTH = 8;
  static constexpr int LINE_HEIGHT = 16;
  TextExtent Measure(std::u16string_view text) const override {
    return {static_cast<int>(text.size()) * GLYPH_WIDTH, LINE_HEIGHT};
  }
};

}  // namespace orvyn::installsupport::WinComponent
