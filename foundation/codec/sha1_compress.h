#pragma once

#include <cstddef>
#include <cstdint>

namespace orvyn::foundation::sha1_detail {

// Compresses count consecutive 64-byte blocks into the five state words.
using CompressFunction = void (*)(uint32_t state[5], const uint8_t* blocks, size_t count);

void CompressPortable(uint32_t state[5], const uint8_t* blocks, size_t count);
// Null when the processor lacks the SHA extensions.
CompressFunction HardwareCompress();
// The fastest of the two for this processor, chosen once.
CompressFunction BestCompress();

}  // namespace orvyn::foundation::sha1_detail
