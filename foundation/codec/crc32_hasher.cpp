#include "foundation/codec/crc32_hasher.h"

#include <zlib.h>

#include "foundation/codec/crc32_fold.h"

namespace orvyn::foundation {

Crc32Hasher::Crc32Hasher(const void* data, uint32_t length) {
  if (data != nullptr) {
    Update(data, length);
  }
}

uint32_t Crc32Hasher::Update(const void* data, uint32_t length) {
  if (data == nullptr) {
    m_value = 0;
    return 0;
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Long runs go through carry-less multiplication, many times faster than zlib's tables; the
  // last bytes, and everything on processors without it, through zlib.
  static const crc32_detail::FoldFunction fold = crc32_detail::CarrylessFold();
  if (fold != nullptr && length >= 64) {
    const uint32_t whole = length & ~uint32_t{15};
    m_value = ~fold(~m_value, bytes, whole);
    bytes += whole;
    length -= whole;
  }
  m_value = static_cast<uint32_t>(::crc32(m_value, bytes, length));
  return m_value;
}

uint32_t Crc32Hasher::Join(uint32_t following, uint32_t length) {
  m_value =
      static_cast<uint32_t>(::crc32_combine(m_value, following, static_cast<z_off_t>(length)));
  return m_value;
}

}  // namespace orvyn::foundation
