#include "installsupport/wincomponent/wrapped_text.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <optional>

namespace orvyn::installsupport::WinComponent {
namespace {

bool IsBlankLike(char16_t c) {
  return c == 0 || c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

struct LineBreak {
  size_t length;     // characters before the break
  size_t breakSize;  // 1 for LF, 2 for CR LF
};

std::optional<LineBreak> FindLineBreak(std::u16string_view text, size_t pos) {
  for (size_t i = pos; i < text.size(); ++i) {
    if (text[i] == u'\n')
      return LineBreak{i - pos, 1};
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
      return LineBreak{i - pos, 2};
  }
  return std::nullopt;
}

// Where a line that may hold at most fit characters of rest ends: at the blank after the last
// whole word, unless that leaves less than what fits half the width.
size_t WrapLength(const TextMeasurer& measurer, std::u16string_view rest, size_t fit, int width) {
  auto blankAt = [&](size_t i) { return i >= rest.size() || IsBlankLike(rest[i]); };
  size_t wrap = fit;
  if (!blankAt(fit)) {
    if (IsBlankLike(rest[fit - 1])) {
      wrap = fit - 1;
    } else {
      for (size_t i = fit - 1; i-- > 0;) {
        if (IsBlankLike(rest[i])) {
          wrap = i;
          break;
        }
      }
    }
  }
  size_t length = std::min(fit, wrap);
  if (length < FitTextPrefix(measurer, width / 2, rest))
    length = fit;
  return length;
}

}  // namespace

size_t FitTextPrefix(const TextMeasurer& measurer, int width, std::u16string_view text,
                     int* lineHeight) {
  ptrdiff_t low = 0;
  ptrdiff_t high = static_cast<ptrdiff_t>(text.size());
  size_t probe = 0;
  TextExtent extent;
  while (low <= high) {
    probe = static_cast<size_t>((low + high) / 2);
    extent = measurer.Measure(text.substr(0, probe));
    if (extent.width == width)
      break;
    if (extent.width < width)
      low = static_cast<ptrdiff_t>(probe) + 1;
    else
      high = static_cast<ptrdiff_t>(probe) - 1;
  }
  if (lineHeight != nullptr)
    *lineHeight = extent.height;
  return extent.width > width && probe > 0 ? probe - 1 : probe;
}

WrappedText BreakTextLines(const TextMeasurer& measurer, std::u16string_view text, int width,
                           int lineGap) {
  WrappedText out;
  int y = 0;
  auto addLine = [&](size_t start, size_t length, int height) {
    if (length > 0)
      out.width = std::max(out.width, measurer.Measure(text.substr(start, length)).width);
    out.lines.push_back({start, length, y, height});
    y += height + lineGap;
  };

  size_t pos = 0;
  while (pos < text.size()) {
    std::optional<LineBreak> lineBreak = FindLineBreak(text, pos);
    if (lineBreak && lineBreak->length == 0) {
      addLine(pos, 0, measurer.Measure(u" ").height);
      pos += lineBreak->breakSize;
      continue;
    }
    if (pos > 0) {
      size_t skipped = pos;
      while (pos < text.size() && IsBlankLike(text[pos]))
        ++pos;
      if (pos == text.size())
        break;
      // The break must be measured from where the line really starts, or the line would run past
      // it and swallow the characters after it.
      if (pos != skipped)
        lineBreak = FindLineBreak(text, pos);
    }

    std::u16string_view rest = text.substr(pos);
    int lineHeight = 0;
    size_t fit = FitTextPrefix(measurer, width, rest, &lineHeight);
    if (lineBreak && lineBreak->length <= fit) {
      addLine(pos, lineBreak->length, lineHeight);
      pos += lineBreak->length + lineBreak->breakSize;
      continue;
    }
    // Even a character wider than the box takes a line of its own rather than ending the text.
    size_t length = fit == 0 ? 1 : std::max<size_t>(WrapLength(measurer, rest, fit, width), 1);
    if (length < rest.size() && IsHighSurrogate(rest[length - 1]) && IsLowSurrogate(rest[length]))
      length = length > 1 ? length - 1 : length + 1;
    addLine(pos, length, lineHeight);
    pos += length;
  }
  out.height = out.lines.empty() ? 0 : y - lineGap;
  return out;
}

TextExtent MeasureWrappedText(const TextMeasurer& measurer, std::u16string_view text, int lineGap) {
  WrappedText natural = BreakTextLines(measurer, text, INT_MAX, lineGap);
  return {natural.width, natural.height};
}

}  // namespace orvyn::installsupport::WinComponent
