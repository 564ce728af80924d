// The stack a started thread runs on, as the system made it.
#include <pthread.h>

#include <gtest/gtest.h>

#include "foundation/threads/thread.h"

namespace orvyn::foundation {
namespace {

// The size of the calling thread's stack as the system reports it.
size_t OwnStackSize() {
  pthread_attr_t attr;
  if (::pthread_getattr_np(::pthread_self(), &attr) != 0)
    return 0;
  size_t size = 0;
  ::pthread_attr_getstacksize(&attr, &size);
  ::pthread_attr_destroy(&attr);
  return size;
}

void* ReadOwnStack(void* size) {
  *static_cast<size_t*>(size) = OwnStackSize();
  return nullptr;
}

// The stack the system makes for a thread of its own: with its default size, or `asked` bytes.
size_t PlainThreadStack(size_t asked) {
  pthread_attr_t attr;
  ::pthread_attr_init(&attr);
  if (asked != 0)
    ::pthread_attr_setstacksize(&attr, asked);
  size_t size = 0;
  pthread_t thread;
  const bool made = ::pthread_create(&thread, &attr, ReadOwnStack, &size) == 0;
  ::pthread_attr_destroy(&attr);
  if (made)
    ::pthread_join(thread, nullptr);
  return size;
}

class StackReader : public Thread {
 public:
  void Run() override { size = OwnStackSize(); }
  size_t size = 0;
};

// A stack size is a hard limit here, where on Windows it is only what a thread commits at first:
// the 64 KiB that a start without a size asks for (and any size below the system's default) is
// raised to that default, so such a thread runs on the stack every thread of the system gets; a
// larger size is made as asked.
TEST(Thread, AStartWithoutAStackSizeRunsOnTheSystemsDefaultStack) {
  const size_t byDefault = PlainThreadStack(0);
  ASSERT_GT(byDefault, 2 * Thread::kDefaultStackSize);
  const uint32_t large = static_cast<uint32_t>(2 * byDefault);
  const struct {
    uint32_t given;
    size_t made;
  } cases[] = {{0, byDefault}, {2 * Thread::kDefaultStackSize, byDefault}, {large, large}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    StackReader thread;
    ASSERT_NE(thread.Start(false, platform::kThreadPriorityNormal, c.given, "stack"),
              Thread::kInvalidThreadId);
    thread.Wait();
    EXPECT_EQ(thread.size, PlainThreadStack(c.made));
  }
}

}  // namespace
}  // namespace orvyn::foundation
