#pragma once
// Character stepping shared by the Utf8String operations. A character is its lead byte plus the
// bytes the lead-byte table asks for; a byte that cannot start one counts as a character of one
// byte, and no step ever passes a zero byte, so malformed text can neither stall a walk nor
// make it read past the terminator.
#include <cstddef>
#include <cstdint>

#include "foundation/text/utf8_codec.h"

namespace orvyn::foundation::detail {

inline size_t CharBytesAt(const char* p) noexcept {
  const size_t len = Utf8SequenceLength(static_cast<uint8_t>(*p));
  if (len <= 1)
    return 1;
  size_t i = 1;
  while (i < len && p[i] != 0)
    ++i;
  return i;
}

// Byte offset of the lead byte of the character before byteOffset (0 stays 0).
inline size_t PreviousCharOffset(const char* data, size_t byteOffset) noexcept {
  if (byteOffset == 0)
    return 0;
  size_t i = byteOffset - 1;
  while (i > 0 && (static_cast<uint8_t>(data[i]) & 0xC0) == 0x80)
    --i;
  return i;
}

}  // namespace orvyn::foundation::detail
