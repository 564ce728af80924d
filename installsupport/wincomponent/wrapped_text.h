#pragma once
// The word wrapping of the message text: where each line starts and ends, and how tall the whole
// is. Painting and measuring share it so the box is always as tall as what is drawn.
#include <cstddef>
#include <string_view>
#include <vector>

#include "installsupport/wincomponent/text_measurer.h"

namespace orvyn::installsupport::WinComponent {

struct WrappedLine {
  size_t start = 0;
  size_t length = 0;  // 0 for an empty line, which is as high as any other
  int y = 0;
  int height = 0;
  bool operator==(const WrappedLine&) const = default;
};

struct WrappedText {
  std::vector<WrappedLine> lines;
  int width = 0;   // the widest line
  int height = 0;  // the lines and the gaps between them
};

// The longest prefix of the `count` units of the measured text from `start` that fits `width`.
size_t FitTextPrefix(const MeasuredText& measured, size_t start, size_t count, int width);

// Lines of the measured text wrapped at words to width: line breaks (LF or CR LF) end a line,
// blanks at the start of a continued line are skipped, and a line is cut at its last blank unless
// that leaves it shorter than what fits half the width. Every line takes at least one character,
// so no text is ever dropped however narrow the width.
WrappedText BreakTextLines(const MeasuredText& measured, std::u16string_view text, int width,
                           int lineGap);

// The text's natural size: lines split at line breaks only.
TextExtent MeasureWrappedText(const MeasuredText& measured, std::u16string_view text, int lineGap);

}  // namespace orvyn::installsupport::WinComponent
