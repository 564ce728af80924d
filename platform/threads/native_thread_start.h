#pragma once
// Starting a NativeThread: what every system does alike is in native_thread.cpp, each system's
// file gives the steps below. Internal to platform/threads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/threads/native_thread.h"

namespace orvyn::platform {

// What the new thread is to run; each system's control block begins with it.
struct ThreadStart {
  NativeThread::Entry entry = nullptr;
  void* argument = nullptr;
  std::string name;
};

using ThreadControl = std::shared_ptr<NativeThread::Control>;

// Each system's:
// A control block for a thread that is to run start.
ThreadControl NewThreadControl(ThreadStart start);
// The stack size a thread that asks for `asked` bytes (0: none in particular) is created with.
size_t StackSizeFor(size_t asked);
// Creates the thread suspended with a stack of stackSize bytes; its entry is given handOver
// (TakeHandOver), which it owns from then on. False when the system refuses it.
bool CreateSuspendedThread(const ThreadControl& control, size_t stackSize,
                           std::unique_ptr<ThreadControl>& handOver, uint32_t& id);

// The control block the creator handed to the new thread, taken by the thread's entry.
ThreadControl TakeHandOver(void* handOver);

}  // namespace orvyn::platform
