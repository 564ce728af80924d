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
    if (off + chBytes <= setBytes && std::memcmp(s + off, ch, chBytes) == 0)
      return true;
  }
  return false;
}

// Second family: equal length and equal bytes with one of the set's characters.
bool InSetInPlace(const Utf8String& set, const char* ch, size_t chBytes) {
  const char* s = set.CStr();
  for (size_t off = 0; s[off] != 0;) {
    const size_t len = CharBytesAt(s + off);
    if (len == chBytes && std::memcmp(s + off, ch, len) == 0)
      return true;
    off += len;
  }
  return false;
}

using Membership = bool (*)(const Utf8String& set, const char* ch, size_t chBytes);

// The index of the first character, from index i at byte offset off on, whose membership in the
// set is wanted; -1 at the terminator.
size_t ScanForward(const char* data, size_t i, size_t off, Membership isMember,
                   const Utf8String& set, bool wanted) {
  for (; data[off] != 0; ++i) {
    const size_t len = CharBytesAt(data + off);
    if (isMember(set, data + off, len) == wanted)
      return i;
    off += len;
  }
  return Utf8String::npos;
}

// Where a backward walk begins: the last character for a start of -1 or beyond the text; -1 for
// an empty text.
size_t LastIndexFrom(size_t count, size_t start) {
  if (count == 0)
    return Utf8String::npos;
  return start >= count ? count - 1 : start;
}

// The same walking back from index i (at byte offset off) to index 0; -1 when none, also when i
// is -1.
size_t ScanBackward(const char* data, size_t i, size_t off, Membership isMember,
                    const Utf8String& set, bool wanted) {
  if (i == Utf8String::npos)
    return Utf8String::npos;
  for (;;) {
    if (isMember(set, data + off, CharBytesAt(data + off)) == wanted)
      return i;
    if (i == 0)
      return Utf8String::npos;
    off = PreviousCharOffset(data, off);
    --i;
  }
}

}  // namespace

size_t Utf8String::ByteOffsetOfChar(size_t index) const noexcept {
  size_t off = 0;
  for (size_t i = 0; i < index && m_data[off] != 0; ++i)
    off += CharBytesAt(m_data + off);
  return off;
}

size_t Utf8String::Find(const Utf8String& needle, size_t start) const {
  if (needle.CharCount() == 0)
    return 0;
  const size_t count = CharCount();
  size_t i = 0;
  size_t off = 0;
  if (start != 0 && start != npos) {
    i = start < count ? start : count;
    off = ByteOffsetOfChar(i);
  }
  const size_t byteLength = ByteLength();
  for (; i < count && m_data[off] != 0; ++i, off += CharBytesAt(m_data + off)) {
    if (BytesMatchAt(m_data, byteLength, off, needle))
      return i;
  }
  return npos;
}

size_t Utf8String::ReverseFind(const Utf8String& needle, size_t start) const {
  const size_t count = CharCount();
  if (needle.CharCount() == 0)
    return count;
  size_t i = count;
  size_t off = ByteOffsetOfChar(count);
  if (start != npos) {
    if (start > count)
      return npos;
    i = start;
    off = ByteOffsetOfChar(start);
  }
  const size_t byteLength = ByteLength();
  for (;;) {
    if (BytesMatchAt(m_data, byteLength, off, needle))
      return i;
    if (i == 0)
      return npos;
    off = PreviousCharOffset(m_data, off);
    --i;
  }
}

size_t Utf8String::FindByte(char byte) const noexcept {
  if (byte == 0)
    return npos;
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
    if (!negate && match)
      return i;
    if (negate && needleBytes != 0 && !match)
      return i;
  }
  return npos;
}

size_t Utf8String::ReverseFindEx(const Utf8String& needle, size_t start, bool negate) const {
  const size_t count = CharCount();
  if (count == 0)
    return npos;
  size_t i = (start == npos || start >= count) ? count - 1 : start;
  size_t off = ByteOffsetOfChar(i);
  const size_t byteLength = ByteLength();
  const size_t needleBytes = needle.ByteLength();
  for (;;) {
    if (off + needleBytes <= byteLength) {
      const bool match = BytesMatchAt(m_data, byteLength, off, needle);
      if (!negate && match)
        return i;
      if (negate && needleBytes != 0 && !match)
        return i;
    }
    if (i == 0)
      return npos;
    off = PreviousCharOffset(m_data, off);
    --i;
  }
}

// ---- set searches ------------------------------------------------------------------------------
// Both families walk the same way and differ only in how membership is decided and in how they
// answer for an empty text, an empty set and a start of -1.

size_t Utf8String::FindFirstOf(const Utf8String& set, size_t start) const {
  return ScanForward(m_data, start, ByteOffsetOfChar(start), InSetBySearch, set, true);
}

size_t Utf8String::FindFirstNotOf(const Utf8String& set, size_t start) const {
  return ScanForward(m_data, start, ByteOffsetOfChar(start), InSetBySearch, set, false);
}

size_t Utf8String::FindLastOf(const Utf8String& set, size_t start) const {
  const size_t i = LastIndexFrom(CharCount(), start);
  return ScanBackward(m_data, i, ByteOffsetOfChar(i), InSetBySearch, set, true);
}

size_t Utf8String::FindLastNotOf(const Utf8String& set, size_t start) const {
  const size_t i = LastIndexFrom(CharCount(), start);
  return ScanBackward(m_data, i, ByteOffsetOfChar(i), InSetBySearch, set, false);
}

size_t Utf8String::FindFirstInSet(const Utf8String& set, size_t start) const {
  if (set.IsEmpty())
    return npos;
  const size_t i = start == npos ? 0 : start;
  return ScanForward(m_data, i, ByteOffsetOfChar(i), InSetInPlace, set, true);
}

size_t Utf8String::FindFirstNotInSet(const Utf8String& set, size_t start) const {
  if (set.IsEmpty())
    return IsEmpty() ? npos : 0;
  const size_t i = start == npos ? 0 : start;
  return ScanForward(m_data, i, ByteOffsetOfChar(i), InSetInPlace, set, false);
}

size_t Utf8String::FindLastInSet(const Utf8String& set, size_t start) const {
  if (set.IsEmpty())
    return npos;
  const size_t i = LastIndexFrom(CharCount(), start);
  return ScanBackward(m_data, i, ByteOffsetOfChar(i), InSetInPlace, set, true);
}

size_t Utf8String::FindLastNotInSet(const Utf8String& set, size_t start) const {
  const size_t count = CharCount();
  if (set.IsEmpty())
    return count == 0 ? npos : count - 1;
  const size_t i = LastIndexFrom(count, start);
  return ScanBackward(m_data, i, ByteOffsetOfChar(i), InSetInPlace, set, false);
}

}  // namespace orvyn::foundation
