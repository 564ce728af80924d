// Taking, inserting and replacing character ranges of a Utf8String.
#include <cstring>
#include <string>

#include "foundation/text/utf8_codec.h"
#include "foundation/text/utf8_string.h"
#include "foundation/text/utf8_text_walk.h"

namespace orvyn::foundation {
namespace {

using detail::CharBytesAt;

// Turns character positions into byte offsets by walking from the start of the text, then copies,
// cuts or shifts bytes there. Erase and Insert are the building blocks: Replace runs one after the
// other, and ReplaceAll repeats that pair around Find. m_length counts the terminator throughout,
// and edits that can alter the number of characters drop the cached count, which later range
// checks rely on. The addition here stops at npos, so a start plus a huge count reaches the end of
// the text instead of wrapping to a small index.
size_t SaturatingAdd(size_t a, size_t b) noexcept {
  return a > Utf8String::npos - b ? Utf8String::npos : a + b;
}

}  // namespace

Utf8String Utf8String::Substr(size_t start, size_t count) const {
  if (count == 0)
    return Utf8String();
  const size_t begin = ByteOffsetOfChar(start);
  const size_t end =
      count == npos ? ByteOffsetOfChar(npos) : ByteOffsetOfChar(SaturatingAdd(start, count));
  return Utf8String(m_data + begin, end - begin);
}

Utf8String& Utf8String::AssignSubstr(const Utf8String& other, size_t start, size_t count) {
  // Substr builds a separate text first, so other may be this text.
  return Assign(other.Substr(start, count));
}

Utf8String Utf8String::SubstrBytes(size_t byteOffset, size_t byteCount) const {
  const size_t length = ByteLength();
  // Offsets past the end are clamped and give an empty text. Positions are raw bytes, so a cut can
  // fall inside a multi-byte character.
  if (byteOffset > length)
    byteOffset = length;
  const size_t available = length - byteOffset;
  return Utf8String(m_data + byteOffset, byteCount < available ? byteCount : available);
}

Utf8String Utf8String::TruncatedToBytes(size_t byteCount) const {
  if (byteCount == npos || byteCount >= m_length)
    return *this;
  return Utf8String(m_data, Utf8PrefixLength(m_data, byteCount));
}

Utf8String& Utf8String::Erase(size_t start, size_t count) {
  if (start > CharCount())
    return *this;
  const size_t begin = ByteOffsetOfChar(start);
  size_t end = m_length - 1;
  if (count != npos) {
    end = begin;
    // The walk stops at the terminator, so a count larger than what remains erases just the tail.
    for (size_t i = 0; i < count && m_data[end] != 0; ++i)
      end += CharBytesAt(m_data + end);
  }
  if (end == begin)
    return *this;
  // m_length - end includes the terminator, so the shortened text needs no separate zero write.
  std::memmove(m_data + begin, m_data + end, m_length - end);
  m_length -= end - begin;
  InvalidateCount();
  return *this;
}

Utf8String& Utf8String::Insert(size_t index, const Utf8String& text) {
  // Growing can replace the buffer and the shift moves the source bytes, so inserting a text into
  // itself works from a copy.
  if (&text == this) {
    const Utf8String copy(text);
    return Insert(index, copy);
  }
  // An index beyond the last character yields the terminator's offset, which makes the insertion
  // an append.
  const size_t offset = ByteOffsetOfChar(index);
  const size_t n = text.ByteLength();
  GrowTo(m_length + n);
  std::memmove(m_data + offset + n, m_data + offset, m_length - offset);
  std::memcpy(m_data + offset, text.m_data, n);
  m_length += n;
  InvalidateCount();
  return *this;
}

Utf8String& Utf8String::Replace(size_t start, size_t count, const Utf8String& text) {
  // The copy must be taken before Erase, which would otherwise cut the very text to be inserted.
  if (&text == this) {
    const Utf8String copy(text);
    return Replace(start, count, copy);
  }
  Erase(start, count);
  return Insert(start, text);
}

Utf8String& Utf8String::ReplaceAll(const Utf8String& pattern, const Utf8String& replacement) {
  if (pattern.IsEmpty())
    return *this;
  const Utf8String pat(pattern);  // either argument may be this text
  const Utf8String rep(replacement);
  const size_t patternChars = pat.CharCount();
  const size_t replacementChars = rep.CharCount();
  if (rep.Find(pat, 0) != npos) {
    // Rescanning from the start would find the replacement's own copy of the pattern for ever:
    // replace each occurrence once, left to right.
    for (size_t i = Find(pat, 0); i != npos;) {
      Erase(i, patternChars);
      Insert(i, rep);
      const size_t next = i + replacementChars;
      i = next < CharCount() ? Find(pat, next) : npos;
    }
    return *this;
  }
  // Each round searches from the start again, so text that a replacement forms with its
  // neighbours is replaced too. A bound keeps a pathological pattern pair from running away.
  const size_t maxRounds = 16 * (ByteLength() + 1) + 1024;
  for (size_t round = 0; round < maxRounds; ++round) {
    const size_t i = Find(pat, 0);
    if (i == npos)
      break;
    Erase(i, patternChars);
    Insert(i, rep);
  }
  return *this;
}

Utf8String& Utf8String::InsertBytes(size_t byteOffset, const char* bytes, size_t byteCount) {
  if (byteOffset >= m_length)
    return *this;
  // Source bytes inside this text's own buffer would be moved or released by the steps below, so
  // they are copied out first.
  if (bytes >= m_data && bytes < m_data + m_length) {
    const std::string copy(bytes, byteCount);
    return InsertBytes(byteOffset, copy.data(), byteCount);
  }
  GrowTo(m_length + byteCount);
  // The terminator is left out of this move and written again once m_length has its new value.
  std::memmove(m_data + byteOffset + byteCount, m_data + byteOffset, m_length - 1 - byteOffset);
  m_length += byteCount;
  m_data[m_length - 1] = 0;
  if (byteCount != 0)
    std::memcpy(m_data + byteOffset, bytes, byteCount);
  InvalidateCount();
  return *this;
}

Utf8String& Utf8String::ReplaceByte(char from, char to) {
  for (char* p = m_data; *p != 0; ++p) {
    if (*p == from)
      *p = to;
  }
  // Swapping one ASCII byte for another keeps the character count; anything else may not.
  if (static_cast<uint8_t>(from) >= 0x80 || static_cast<uint8_t>(to) >= 0x80 || from == 0 ||
      to == 0) {
    InvalidateCount();
  }
  return *this;
}

Utf8String& Utf8String::Resize(size_t charCount, char fill) {
  const size_t count = CharCount();
  if (count >= charCount) {
    // Cutting at a character offset keeps the last character whole.
    const size_t end = ByteOffsetOfChar(charCount);
    if (end + 1 != m_length) {
      m_data[end] = 0;
      m_length = end + 1;
      InvalidateCount();
    }
    return *this;
  }
  Reserve(charCount);
  if (fill != 0) {
    const size_t missing = charCount - count;
    // Reserve was given a number of characters, which falls short when some take several bytes.
    // Each missing character adds one fill byte: "é" resized to 3 with '-' becomes "é--", and
    // m_length goes from 3 to 5. A zero fill only reserves.
    GrowTo(m_length + missing);
    std::memset(m_data + m_length - 1, static_cast<uint8_t>(fill), missing);
    m_length += missing;
    m_data[m_length - 1] = 0;
    InvalidateCount();
  }
  return *this;
}

uint32_t Utf8String::CharAt(size_t index) const {
  const size_t off = ByteOffsetOfChar(index);
  // An index at or past the end lands on the terminator and gives 0.
  if (m_data[off] == 0)
    return 0;
  uint32_t cp = 0;
  DecodeUtf8(m_data + off, &cp);
  return cp;
}

int Utf8String::CompareSubstr(size_t start, size_t count, const Utf8String& other) const {
  // The range is copied and then compared, so the signed byte order of Compare applies.
  return Substr(start, count).Compare(other);
}

int Utf8String::CompareRanges(size_t start, size_t count, const Utf8String& other,
                              size_t otherStart, size_t otherCount) const {
  return Substr(start, count).Compare(other.Substr(otherStart, otherCount));
}

}  // namespace orvyn::foundation
