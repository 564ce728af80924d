#pragma once
// Memory for a large buffer that is filled soon after it is made (a read-ahead window, a download
// buffer). It is laid on large pages where the system offers them: filling it then takes a few
// page faults instead of one per 4 KiB, which costs far more than the filling on some machines.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace orvyn::platform {

struct LargeBufferRelease {
  void operator()(uint8_t* bytes) const;
};
using LargeBuffer = std::unique_ptr<uint8_t[], LargeBufferRelease>;

// Null when there is no memory for it.
LargeBuffer AllocateLargeBuffer(size_t size);

}  // namespace orvyn::platform
