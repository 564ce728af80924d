/*
 * Splits a text that starts with an opening brace into tokens by alternately skipping separators
 * and collecting the characters between them.
 */
#include "foundation/config/brace_list_tokenizer.h"

namespace orvyn::foundation {
namespace {
bool IsListSeparator(char c) {
  return c == ' ' || c == ',' || c == '-' || c == '\t' || c == '\n' || c == '}';
}
}  // namespace

BraceListTokenizer::BraceListTokenizer(const Utf8String& text, size_t reserveCount)
    : ConfigTokenizer(text, reserveCount) {}

void BraceListTokenizer::Split() {
  const char* text = Text().CStr();
  const size_t size = Text().ByteLength();
  if (size > 0 && text[0] == '{') {
    size_t i = 1;
    while (true) {
      // A whole run of separators is skipped at once, so "{0,,1}" yields 0 and 1 with no empty
      // token between.
      while (i < size && IsListSeparator(text[i]))
        ++i;
      if (i >= size)
        break;
      const size_t start = i;
      while (i < size && !IsListSeparator(text[i]))
        ++i;
      AddToken(text + start, i - start);
    }
  }
  FinishSplit();
}

}  // namespace orvyn::foundation
