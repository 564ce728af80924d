#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/threads/native_thread.h"

#include <windows.h>

namespace orvyn::platform {
namespace {

const IMAGE_OPTIONAL_HEADER& ProgramHeader() {
  const auto* image = reinterpret_cast<const BYTE*>(::GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  return reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew)->OptionalHeader;
}

struct StackProbe {
  size_t reserved = 0;
  bool wentDeep = false;
};

// Uses far more stack than the thread was asked to commit.
__attribute__((noinline)) void GoDeep(StackProbe& probe) {
  volatile char frame[1 << 20];
  std::memset(const_cast<char*>(frame), 1, sizeof(frame));
  probe.wentDeep = frame[0] == 1 && frame[sizeof(frame) - 1] == 1;
}

void ProbeStack(void* argument) {
  auto& probe = *static_cast<StackProbe*>(argument);
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  ::GetCurrentThreadStackLimits(&low, &high);
  probe.reserved = high - low;
  GoDeep(probe);
}

// The size is what the thread commits at its start; it reserves what the program file says, so
// 64 KiB is no limit. Wine commits a stack as it is used, whatever is asked: the size the thread
// was created with is read back from the thread object.
TEST(NativeThreadStack, ASizeIsCommittedWithinTheProgramsReservation) {
  struct Case {
    size_t asked;
    size_t made;
  };
  const Case cases[] = {
      {0x10000, 0x10000}, {0x10001, 0x11000}, {0, ProgramHeader().SizeOfStackCommit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    StackProbe probe;
    auto thread = NativeThread::CreateSuspended(c.asked, ProbeStack, &probe, "probe");
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->GetStackSize(), c.made);
    thread->Resume();
    thread.reset();
    EXPECT_EQ(probe.reserved, ProgramHeader().SizeOfStackReserve);
    EXPECT_TRUE(probe.wentDeep);
  }
}

}  // namespace
}  // namespace orvyn::platform
