#include "installsupport/wincomponent/wrapped_text.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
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
  size_t at;         // where the break's characters start
  size_t breakSize;  // 1 for LF, 2 for CR LF
};

// The next line break at or after a position, found once and kept while the lines before it are
// cut, so a long paragraph is scanned once.
class LineBreaks {
 public:
  explicit LineBreaks(std::u16string_view text) : m_text(text) {}

  std::optional<LineBreak> From(size_t pos) {
    // A break found from m_from holds for every position up to it: nothing breaks before it.
    const bool known = m_searched && pos >= m_from && (!m_found || pos <= m_found->at);
    if (!known) {
      m_found = Search(pos);
      m_from = pos;
      m_searched = true;
    }
    return m_found;
  }

 private:
  std::optional<LineBreak> Search(size_t pos) const {
    for (size_t i = pos; i < m_text.size(); ++i) {
      if (m_text[i] == u'\n')
        return LineBreak{i, 1};
      if (m_text[i] == u'\r' && i + 1 < m_text.size() && m_text[i + 1] == u'\n')
        return LineBreak{i, 2};
    }
    return std::nullopt;
  }

  std::u16string_view m_text;
  std::optional<LineBreak> m_found;
  size_t m_from = 0;
  bool m_searched = false;
};

// Where a line from pos that may hold at most fit characters ends: at the blank after the last
// whole word, unless that leaves less than what fits half the width.
size_t WrapLength(const MeasuredText& measured, std::u16string_view text, size_t pos, size_t fit,
                  int width) {
  const std::u16string_view rest = text.substr(pos);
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
  if (length < FitTextPrefix(measured, pos, rest.size(), width / 2))
    length = fit;
  return length;
}

}  // namespace

size_t FitTextPrefix(const MeasuredText& measured, size_t start, size_t count, int width) {
  if (width < 0)
    return 0;
  const auto first = measured.offsets.begin() + static_cast<ptrdiff_t>(start);
  const auto last = first + static_cast<ptrdiff_t>(count) + 1;
  // Offsets never fall: the last one within reach of the start's plus the width ends the prefix.
  const int64_t reach = static_cast<int64_t>(measured.offsets[start]) + width;
  const auto end = std::upper_bound(first, last, reach,
                                    [](int64_t value, int offset) { return value < offset; });
  return static_cast<size_t>(end - first) - 1;
}

WrappedText BreakTextLines(const MeasuredText& measured, std::u16string_view text, int width,
                           int lineGap) {
  WrappedText out;
  const int lineHeight = measured.lineHeight;
  int y = 0;
  auto addLine = [&](size_t start, size_t length) {
    if (length > 0)
      out.width = std::max(out.width, measured.Width(start, length));
    out.lines.push_back({start, length, y, lineHeight});
    y += lineHeight + lineGap;
  };

  LineBreaks breaks(text);
  size_t pos = 0;
  while (pos < text.size()) {
    std::optional<LineBreak> lineBreak = breaks.From(pos);
    if (lineBreak && lineBreak->at == pos) {
      addLine(pos, 0);
      pos += lineBreak->breakSize;
      continue;
    }
    if (pos > 0) {
      while (pos < text.size() && IsBlankLike(text[pos]))
        ++pos;
      if (pos == text.size())
        break;
      // The break must be looked for from where the line really starts, or the line would run
      // past it and swallow the characters after it.
      lineBreak = breaks.From(pos);
    }

    const size_t rest = text.size() - pos;
    const size_t fit = FitTextPrefix(measured, pos, rest, width);
    if (lineBreak && lineBreak->at - pos <= fit) {
      addLine(pos, lineBreak->at - pos);
      pos = lineBreak->at + lineBreak->breakSize;
      continue;
    }
    // Even a character wider than the box takes a line of its own rather than ending the text.
    size_t length = fit == 0 ? 1 : std::max<size_t>(WrapLength(measured, text, pos, fit, width), 1);
    if (length < rest && IsHighSurrogate(text[pos + length - 1]) &&
        IsLowSurrogate(text[pos + length]))
      length = length > 1 ? length - 1 : length + 1;
    addLine(pos, length);
    pos += length;
  }
  out.height = out.lines.empty() ? 0 : y - lineGap;
  return out;
}

TextExtent MeasureWrappedText(const MeasuredText& measured, std::u16string_view text, int lineGap) {
  WrappedText natural = BreakTextLines(measured, text, INT_MAX, lineGap);
  return {natural.width, natural.height};
}

}  // namespace orvyn::installsupport::WinComponent
