// Searching Utf8String by texts, bytes and sets of characters.
#include <cstring>

#include "foundation/text/utf8_string.h"
#include "foundation/text/utf8_text_walk.h"

namespace orvyn::foundation {
namespace {

using detail::CharBytesAt;
using detail::PreviousCharOffset;

// The needle's bytes at data + offset, never reading past the text's byteLength.
bool BytesMatchAt(const char* data, size_t byteLength, size_t offset, const Utf8String& needle) {
  const size_t n = needle.ByteLength();
  return offset + n <= byteLength && std::memcmp(data + offset, needle.CStr(), n) == 0;
}

// First family: a character is a member when the set, searched as a text, holds its bytes at a
// character start (an empty set has no members).
bool InSetBySearch(const Utf8String& set, const char* ch, size_t chBytes) {
  const char* s = set.CStr();
  const size_t setBytes = set.ByteLength();
  for (size_t off = 0; s[off] != 0; off += CharBytesAt(s + off)) {
    if (off + chBytes <= setBytes && std::memcmp(s + off, ch, chBytes) == 0) return true;
  }
  return false;
}

// Second family: equal length and equal bytes with one of the set's characters.
bool InSetInPlace(const Utf8String& set, const char* ch, size_t chBytes) {
  const char* s = set.CStr();
  for (size_t off = 0; s[off] != 0;) {
    const size_t len = CharBytesAt(s + off);
    if (len == chBytes && std::memcmp(s + off, ch, len) == 0) return true;
    off += len;
  }
  return false;
}

}  // namespace

size_t Utf8String::ByteOffsetOfChar(size_t index) const noexcept {
  size_t off = 0;
  for (size_t i = 0; i < index && m_data[off] != 0; ++i) off += CharBytesAt(m_data + off);
  return off;
}

size_t Utf8String::Find(const Utf8String& needle, size_t start) const {
  if (needle.CharCount() == 0) return 0;
  const size_t count = CharCount();
  size_t i = 0;
  size_t off = 0;
  if (start != 0 && start != npos) {
    i = start < count ? start : count;
    off = ByteOffsetOfChar(i);
  }
  const size_t byteLength = ByteLength();
  for (; i < count && m_data[off] != 0; ++i, off += CharBytesAt(m_data + off)) {
    if (BytesMatchAt(m_data, byteLength, off, needle)) return i;
  }
  return npos;
}

size_t Utf8String::ReverseFind(const Utf8String& needle, size_t start) const {
  const size_t count = CharCount();
  if (needle.CharCount() == 0) return count;
  size_t i = count;
  size_t off = ByteOffsetOfChar(count);
  if (start != npos) {
    if (start > count) return npos;
    i = start;
    off = ByteOffsetOfChar(start);
  }
  const size_t byteLength = ByteLength();
  for (;;) {
    if (BytesMatchAt(m_data, byteLength, off, needle)) return i;
    if (i == 0) return npos;
    off = PreviousCharOffset(m_data, off);
    --i;
  }
}

size_t Utf8String::FindByte(char byte) const noexcept {
  if (byte == 0) return npos;
  const char* hit = std::strchr(m_data, byte);
  return hit != nullptr ? static_cast<size_t>(hit - m_data) : npos;
}

size_t Utf8String::FindEx(const Utf8String& needle, size_t start, bool negate) const {
  const size_t count = CharCount();
  size_t i = start < count ? start : count;
  size_t off = ByteOffsetOfChar(i);
  const size_t byteLength = ByteLength();
  const size_t needleBytes = needle.ByteLength();
  for (; i < count && m_data[off] != 0 && off + needleBytes <= byteLength;
       ++i, off += CharBytesAt(m_data + off)) {
    const bool match = BytesMatchAt(m_data, byteLength, off, needle);
    if (!negate && match) return i;
    if (negate && needleBytes != 0 && !match) return i;
  }
  return npos;
}

size_t Utf8String::ReverseFindEx(const Utf8String& needle, size_t start, bool negate) const {
  const size_t count = CharCount();
  if (count == 0) return npos;
  size_t i = (start == npos || start >= count) ? count - 1 : start;
  size_t off = ByteOffsetOfChar(i);
  const size_t byteLength = ByteLength();
  const size_t needleBytes = needle.ByteLength();
  for (;;) {
    if (off + needleBytes <= byteLength) {
      const bool match = BytesMatchAt(m_data, byteLength, off, needle);
      if (!negate && match) return i;
      if (negate && needleBytes != 0 && !match) return i;
    }
    if (i == 0) return npos;
    off = PreviousCharOffset(m_data, off);
    --i;
  }
}

// ---- set searches, first family ----------------------------------------------------------------

size_t Utf8String::FindFirstOf(const Utf8String& set, size_t start) const {
  size_t i = start;
  size_t off = ByteOffsetOfChar(start);
  if (m_data[off] == 0) return npos;
  for (; m_data[off] != 0; ++i) {
    const size_t len = CharBytesAt(m_data + off);
    if (InSetBySearch(set, m_data + off, len)) return i;
    off += len;
  }
  return npos;
}

size_t Utf8String::FindFirstNotOf(const Utf8String& set, size_t start) const {
  size_t i = start;
  size_t off = ByteOffsetOfChar(start);
  if (m_data[off] == 0) return npos;
  for (; m_data[off] != 0; ++i) {
    const size_t len = CharBytesAt(m_data + off);
    if (!InSetBySearch(set, m_data + off, len)) return i;
    off += len;
  }
  return npos;
}

size_t Utf8String::FindLastOf(const Utf8String& set, size_t start) const {
  const size_t count = CharCount();
  if (count == 0) return npos;
  size_t i = (start == npos || start >= count) ? count - 1 : start;
  size_t off = ByteOffsetOfChar(i);
  for (;;) {
    if (InSetBySearch(set, m_data + off, CharBytesAt(m_data + off))) return i;
    if (i == 0) return npos;
    off = PreviousCharOffset(m_data, off);
    --i;
  }
}

size_t Utf8String::FindLastNotOf(const Utf8String& set, size_t start) const {
  const size_t count = CharCount();
  if (count == 0) return npos;
  size_t i = (start == npos || start >= count) ? count - 1 : start;
  size_t off = ByteOffsetOfChar(i);
  for (;;) {
    if (!InSetBySearch(set, m_data + off, CharBytesAt(m_data + off))) return i;
    if (i == 0) return npos;
    off = PreviousCharOffset(m_data, off);
    --i;
  }
}

// ---- set searches, second family ---------------------------------------------------------------

size_t Utf8String::FindFirstInSet(const Utf8String& set, size_t start) const {
  const size_t count = CharCount();
  if (count == 0 || set.IsEmpty()) return npos;
  size_t i = (start == npos) ? 0 : (start < count ? start : count);
  size_t off = ByteOffsetOfChar(i);
  for (; i < count && m_data[off] != 0; ++i) {
    const size_t len = CharBytesAt(m_data + off);
    if (InSetInPlace(set, m_data + off, len)) return i;
    off += len;
  }
  return npos;
}

size_t Utf8String::FindFirstNotInSet(const Utf8String& set, size_t start) const {
  const size_t count = CharCount();
  if (count == 0) return npos;
  if (set.IsEmpty()) return 0;
  size_t i = (start == npos) ? 0 : (start < count ? start : count);
  size_t off = ByteOffsetOfChar(i);
  for (; i < count && m_data[off] != 0; ++i) {
    const size_t len = CharBytesAt(m_data + off);
    if (!InSetInPlace(set, m_data + off, len)) return i;
    off += len;
  }
  return npos;
}

size_t Utf8String::FindLastInSet(const Utf8String& set, size_t start) const {
  const size_t count = CharCount();
  if (count == 0 || set.IsEmpty()) return npos;
  size_t i = (start == npos || start >= count) ? count - 1 : start;
  size_t off = ByteOffsetOfChar(i);
  for (;;) {
    if (InSetInPlace(set, m_data + off, CharBytesAt(m_data + off))) return i;
    if (i == 0) return npos;
    off = PreviousCharOffset(m_data, off);
    --i;
  }
}

size_t Utf8String::FindLastNotInSet(const Utf8String& set, size_t start) const {
  const size_t count = CharCount();
  if (count == 0) return npos;
  if (set.IsEmpty()) return count - 1;
  size_t i = (start == npos || start >= count) ? count - 1 : start;
  size_t off = ByteOffsetOfChar(i);
  for (;;) {
    if (!InSetInPlace(set, m_data + off, CharBytesAt(m_data + off))) return i;
    if (i == 0) return npos;
    off = PreviousCharOffset(m_data, off);
    --i;
  }
}

}  // namespace orvyn::foundation
