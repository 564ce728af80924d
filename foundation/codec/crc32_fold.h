#pragma once

#include <cstddef>
#include <cstdint>

namespace orvyn::foundation::crc32_detail {

// Carries the reflected CRC-32 register (the value before zlib's final inversion) over `length`
// bytes, a multiple of 16 and at least 64, with carry-less multiplication. Null when the
// processor lacks it.
using FoldFunction = uint32_t (*)(uint32_t reg, const uint8_t* bytes, size_t length);
FoldFunction CarrylessFold();

}  // namespace orvyn::foundation::crc32_detail
