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
        value_ = 0;
        return 0;
    }
    value_ = static_cast<uint32_t>(::crc32(value_, static_cast<const Bytef*>(data), length));
    return value_;
}

}  // namespace orvyn::foundation
