/*
 * Allocates whole 2 MiB pages on a 2 MiB boundary, asks the kernel to back them with huge pages,
 * and gives them back with free.
 */
#include <sys/mman.h>

#include <cstdlib>

#include "platform/core/large_buffer.h"

namespace orvyn::platform {
namespace {

constexpr size_t LARGE_PAGE = size_t{2} << 20;

}  // namespace

void LargeBufferRelease::operator()(uint8_t* bytes) const {
  std::free(bytes);
}

LargeBuffer AllocateLargeBuffer(size_t size) {
  if (size == 0 || size > SIZE_MAX - LARGE_PAGE)
    return LargeBuffer(nullptr);
  // The check above keeps this sum from wrapping. 3 MiB becomes 4 MiB, while exactly 2 MiB stays
  // as it is.
  const size_t rounded = (size + LARGE_PAGE - 1) / LARGE_PAGE * LARGE_PAGE;
  void* bytes = std::aligned_alloc(LARGE_PAGE, rounded);
  if (bytes == nullptr)
    return LargeBuffer(nullptr);
  // Only advice: without large pages the buffer is ordinary memory.
  ::madvise(bytes, rounded, MADV_HUGEPAGE);
  return LargeBuffer(static_cast<uint8_t*>(bytes));
}

}  // namespace orvyn::platform
