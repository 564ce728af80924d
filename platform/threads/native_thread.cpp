/*
 * Holds the part of thread creation that is the same on every system, and the mapping between
 * Windows priorities and nice values. CreateSuspended prepares a control block and a stack size,
 * then passes a heap-held reference to the system's own creation step. The new thread collects
 * that reference through TakeHandOver, so creator and thread share one control block.
 */
#include "platform/threads/native_thread.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "platform/threads/create_failures.h"
#include "platform/threads/native_thread_start.h"

namespace orvyn::platform {
namespace {

std::atomic<int> injected_create_failures{0};

struct PriorityNice {
  int priority;
  int nice;
};
constexpr PriorityNice kPriorityNice[] = {
    {kThreadPriorityTimeCritical, -20}, {kThreadPriorityHighest, -10},
    {kThreadPriorityAboveNormal, -5},   {kThreadPriorityNormal, 0},
    {kThreadPriorityBelowNormal, 5},    {kThreadPriorityLowest, 10},
    {kThreadPriorityIdle, 19},
};

}  // namespace

// A level outside the table goes to an end of the nice range: 5 gives -20 and -7 gives 19.
int NiceFromThreadPriority(int priority) {
  for (const PriorityNice& entry : kPriorityNice) {
    if (entry.priority == priority) {
      return entry.nice;
    }
  }
  // Between the named levels: the nearest one in the direction asked.
  if (priority > kThreadPriorityHighest)
    return -20;
  if (priority < kThreadPriorityLowest)
    return 19;
  return 0;
}

// Picks the entry with the smallest distance: nice 7 is 2 from 5 and 3 from 10, so it reads as
// below normal. On a tie the earlier, higher priority stays, as -15 gives time critical.
int ThreadPriorityFromNice(int nice) {
  const PriorityNice* best = &kPriorityNice[0];
  for (const PriorityNice& entry : kPriorityNice) {
    if (std::abs(entry.nice - nice) < std::abs(best->nice - nice)) {
      best = &entry;
    }
  }
  return best->priority;
}

void InjectThreadCreateFailures(int count) {
  injected_create_failures.store(count);
}

bool TakeInjectedCreateFailure() {
  int pending = injected_create_failures.load();
  while (pending > 0) {
    // A failed exchange reloads pending, so the loop tests the count again and concurrent callers
    // can't take it below zero.
    if (injected_create_failures.compare_exchange_weak(pending, pending - 1)) {
      return true;
    }
  }
  return false;
}

std::unique_ptr<NativeThread> NativeThread::CreateSuspended(size_t stack_size, Entry entry,
                                                            void* argument,
                                                            const std::string& name) {
  if (TakeInjectedCreateFailure()) {
    return nullptr;
  }
  ThreadControl control = NewThreadControl({entry, argument, name});
  const size_t size = StackSizeFor(stack_size);

  // Stays owned here until creation succeeds, so a refused thread leaves nothing behind.
  auto handOver = std::make_unique<ThreadControl>(control);
  uint32_t id = 0;
  if (!CreateSuspendedThread(control, size, handOver, id)) {
    return nullptr;
  }
  return std::make_unique<NativeThread>(Key{}, std::move(control), id, size);
}

NativeThread::NativeThread(Key, std::shared_ptr<Control> control, uint32_t id, size_t stack_size)
    : m_control(std::move(control)), m_id(id), m_stackSize(stack_size) {}

ThreadControl TakeHandOver(void* handOver) {
  // Frees the heap holder once the reference is moved out, so a hand-over may be taken just once.
  const std::unique_ptr<ThreadControl> holder(static_cast<ThreadControl*>(handOver));
  return std::move(*holder);
}

}  // namespace orvyn::platform
