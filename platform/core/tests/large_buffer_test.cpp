/*
 * Checks that a large buffer can be written from its first byte to its last, and that sizes which
 * cannot be served give null.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/large_buffer.h"

namespace orvyn::platform {
namespace {

TEST(LargeBuffer, HoldsEveryByteAskedFor) {
  // The third size is one byte past 2 MiB, so rounding down to such a block would lose the last
  // byte.
  for (size_t size : {size_t{1}, size_t{4096}, (size_t{2} << 20) + 1, size_t{9} << 20}) {
    SCOPED_TRACE(size);
    LargeBuffer buffer = AllocateLargeBuffer(size);
    ASSERT_NE(buffer, nullptr);
    std::memset(buffer.get(), 0x5a, size);
    EXPECT_EQ(buffer[0], 0x5a);
    EXPECT_EQ(buffer[size - 1], 0x5a);
  }
  EXPECT_EQ(AllocateLargeBuffer(0), nullptr);
  EXPECT_EQ(AllocateLargeBuffer(SIZE_MAX), nullptr);
}

}  // namespace
}  // namespace orvyn::platform
