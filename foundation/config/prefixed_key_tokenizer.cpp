/*
 * Scans override text word by word and turns a word with the wanted prefix into a key token
 * followed by a value token. The two are added together or not at all, so tokens can be read in
 * pairs. A prefix shorter than three characters matches nothing.
 */
#include "foundation/config/prefixed_key_tokenizer.h"

#include <cstring>

namespace orvyn::foundation {
namespace {

bool IsWordSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

size_t FindFirstOf(const char* text, size_t size, size_t from, const char* set) {
  while (from < size && std::strchr(set, text[from]) == nullptr)
    ++from;
  return from;
}

}  // namespace

PrefixedKeyTokenizer::PrefixedKeyTokenizer(const Utf8String& text, const char* prefix,
                                           size_t reserveCount)
    : ConfigTokenizer(text, reserveCount) {
  if (prefix != nullptr) {
    for (size_t i = 0; i < 3 && prefix[i] != '\0'; ++i)
      m_prefix[i] = prefix[i];
  }
}

void PrefixedKeyTokenizer::Split() {
  const char* text = Text().CStr();
  const size_t size = Text().ByteLength();
  const size_t prefixLength = std::strlen(m_prefix);
  size_t i = 0;
  while (i < size) {
    if (IsWordSeparator(text[i])) {
      ++i;
      continue;
    }
    const size_t wordStart = i;
    size_t wordEnd = wordStart;
    while (wordEnd < size && !IsWordSeparator(text[wordEnd]))
      ++wordEnd;
    i = wordEnd;
    if (prefixLength != 3 || wordEnd - wordStart < 3 ||
        std::memcmp(text + wordStart, m_prefix, 3) != 0) {
      continue;
    }
    // The key follows the first blank or point after the prefix and ends at a blank or '='.
    const size_t mark = FindFirstOf(text, size, wordStart, " .");
    if (mark >= size)
      break;
    const size_t keyStart = mark + 1;
    const size_t keyEnd = FindFirstOf(text, size, keyStart, " =");
    size_t valueStart = keyEnd;
    while (valueStart < size && (text[valueStart] == ' ' || text[valueStart] == '='))
      ++valueStart;
    // An empty key as in "DEV.=5", or a key with no value before the end of the text, adds no
    // token.
    if (keyEnd == keyStart || valueStart >= size) {
      i = valueStart > i ? valueStart : i;
      continue;
    }
    const size_t valueEnd = FindFirstOf(text, size, valueStart, " \n");
    AddToken(text + keyStart, keyEnd - keyStart);
    AddToken(text + valueStart, valueEnd - valueStart);
    // Resume after the value so it is not scanned as a word of its own: in "DEV.A = 7" the word
    // ends at 5 but the value at 9. Taking the larger index keeps the scan from moving back.
    i = valueEnd > i ? valueEnd : i;
  }
  FinishSplit();
}

}  // namespace orvyn::foundation
