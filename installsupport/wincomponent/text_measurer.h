#pragma once
// The one question the line breaker asks of a font: how large a run of text is on one line.
#include <string_view>

namespace orvyn::installsupport::WinComponent {

struct TextExtent {
  int width = 0;
  int height = 0;
  bool operator==(const TextExtent&) const = default;
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // The extent of text drawn on one line; line-break characters count as glyphs, not breaks.
  virtual TextExtent Measure(std::u16string_view text) const = 0;
};

}  // namespace orvyn::installsupport::WinComponent
