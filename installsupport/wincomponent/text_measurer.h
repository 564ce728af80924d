#pragma once
// What the line breaker asks of a font: the whole text measured in one pass, as one line, so that
// the width of any run of it is the difference of two offsets and a long message costs one
// layout, not one per line tried.
#include <cstddef>
#include <string_view>
#include <vector>

namespace orvyn::installsupport::WinComponent {

struct TextExtent {
  int width = 0;
  int height = 0;
  bool operator==(const TextExtent&) const = default;
};

struct MeasuredText {
  // offsets[i]: how far the first i UTF-16 units reach drawn on one line; one more than units.
  std::vector<int> offsets{0};
  int lineHeight = 0;  // of every line, an empty one included

  size_t Size() const { return offsets.size() - 1; }
  int Width(size_t start, size_t length) const { return offsets[start + length] - offsets[start]; }
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // Line-break characters count as glyphs, not breaks.
  virtual MeasuredText MeasureText(std::u16string_view text) const = 0;
};

}  // namespace orvyn::installsupport::WinComponent
