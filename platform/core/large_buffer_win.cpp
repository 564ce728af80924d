#include <windows.h>

#include <cstdint>

#include "platform/core/large_buffer.h"

namespace orvyn::platform {

void LargeBufferRelease::operator()(uint8_t* bytes) const {
  VirtualFree(bytes, 0, MEM_RELEASE);
}

LargeBuffer AllocateLargeBuffer(size_t size) {
  if (size == 0)
    return LargeBuffer(nullptr);
  // Large pages need the lock-pages right, which few accounts hold; without it the buffer is
  // ordinary committed memory.
  const size_t largePage = GetLargePageMinimum();
  if (largePage != 0 && size <= SIZE_MAX - largePage) {
    const size_t rounded = (size + largePage - 1) / largePage * largePage;
    if (void* bytes = VirtualAlloc(nullptr, rounded, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES,
                                   PAGE_READWRITE))
      return LargeBuffer(static_cast<uint8_t*>(bytes));
  }
  return LargeBuffer(
      static_cast<uint8_t*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)));
}

}  // namespace orvyn::platform
