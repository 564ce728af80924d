#include "foundation/codec/crc32_hasher.h"

#include <zlib.h>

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
  m_value = static_cast<uint32_t>(::crc32(m_value, static_cast<const Bytef*>(data), length));
  return m_value;
}

}  // namespace orvyn::foundation
