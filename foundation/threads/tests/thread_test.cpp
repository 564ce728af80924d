#include "foundation/threads/thread.h"

#include <gtest/gtest.h>

#include "platform/threads/native_thread.h"

namespace orvyn::foundation {
namespace {

void Nothing(void*) {}

// The stack this system makes for a thread that asks for so many bytes.
size_t NativeStackFor(size_t asked) {
  auto probe = platform::NativeThread::CreateSuspended(asked, Nothing, nullptr, "stack probe");
  return probe ? probe->GetStackSize() : 0;
}

// A start without a stack size asks for 64 KiB, not for the system's own default (on Linux, where
// a smaller stack than the default is never made, the two come out the same).
TEST(Thread, AStartWithoutAStackSizeAsksFor64KiB) {
  const struct {
    uint32_t given;
    size_t asked;
  } cases[] = {{0, 0x10000}, {0x30000, 0x30000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    Thread thread;
    ASSERT_NE(thread.Start(false, platform::kThreadPriorityNormal, c.given, "stack"),
              Thread::kInvalidThreadId);
    thread.Wait();
    EXPECT_EQ(thread.GetStackSize(), NativeStackFor(c.asked));
  }
}

}  // namespace
}  // namespace orvyn::foundation
