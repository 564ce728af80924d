// The stack size a started thread is created with.
#include <gtest/gtest.h>

#include "foundation/threads/thread.h"

#include <windows.h>

namespace orvyn::foundation {
namespace {

const IMAGE_OPTIONAL_HEADER& ProgramHeader() {
  const auto* image = reinterpret_cast<const BYTE*>(::GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  return reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew)->OptionalHeader;
}

// A start without a size asks the system for 64 KiB, not for what the program file names (a
// thread created without a size commits that).
TEST(Thread, AStartWithoutAStackSizeAsksFor64KiB) {
  ASSERT_NE(ProgramHeader().SizeOfStackCommit, Thread::kDefaultStackSize);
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
    EXPECT_EQ(thread.GetStackSize(), c.asked);
  }
}

}  // namespace
}  // namespace orvyn::foundation
