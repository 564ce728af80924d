/*
 * Both splitters scan from left to right by character position and append to out without clearing
 * it, so results of several calls can pile up in one vector.
 */
#include "foundation/text/text_split.h"

namespace orvyn::foundation {

void SplitByAnyOf(const Utf8String& text, const Utf8String& delimiters,
                  std::vector<Utf8String>& out) {
  size_t start = 0;
  for (;;) {
    const size_t d = text.FindFirstInSet(delimiters, start);
    if (d == Utf8String::npos) {
      out.push_back(text.Substr(start, Utf8String::npos));
      return;
    }
    out.push_back(text.Substr(start, d - start));
    start = d + 1;
  }
}

void SplitTokens(const Utf8String& text, const Utf8String& delimiters,
                 std::vector<Utf8String>& out) {
  if (delimiters.IsEmpty()) {
    if (!text.IsEmpty())
      out.push_back(text);
    return;
  }
  const size_t count = text.CharCount();
  size_t i = 0;
  while (i < count) {
    const size_t s = text.FindFirstNotInSet(delimiters, i);
    if (s == Utf8String::npos || s >= count)
      return;
    size_t end;
    if (s == 0) {
      end = text.FindFirstInSet(delimiters, s);
    } else {
      // Here s - 1 holds a delimiter: either the search skipped it or the last token ended on it.
      // In x 'a b' y, the token at 3 is opened by the quote at 2 and ends at the quote at 6.
      const Utf8String opener = text.Substr(s - 1, 1);
      end = text.Find(opener, s);
    }
    if (end == Utf8String::npos) {
      out.push_back(text.Substr(s, Utf8String::npos));
      return;
    }
    out.push_back(text.Substr(s, end - s));
    i = end + 1;
  }
}

}  // namespace orvyn::foundation
