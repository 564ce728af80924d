#include <gtest/gtest.h>

#include "platform/threads/native_thread.h"

namespace orvyn::platform {
namespace {

void Nothing(void*) {}

// A thread's stack size is a hard limit here: nothing smaller than the default is made.
TEST(NativeThreadStack, ASizeIsNeverBelowTheDefault) {
  auto by_default = NativeThread::CreateSuspended(0, Nothing, nullptr, "a");
  auto small = NativeThread::CreateSuspended(0x10000, Nothing, nullptr, "b");
  auto large = NativeThread::CreateSuspended(by_default->GetStackSize() * 2, Nothing, nullptr, "c");
  ASSERT_TRUE(by_default && small && large);
  EXPECT_GE(by_default->GetStackSize(), 0x10000u);
  EXPECT_EQ(small->GetStackSize(), by_default->GetStackSize());
  EXPECT_EQ(large->GetStackSize(), by_default->GetStackSize() * 2);
}

}  // namespace
}  // namespace orvyn::platform
