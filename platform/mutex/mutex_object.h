#pragma once
// The process's hold on a named mutex behind a NamedMutex handle; each system keeps its own kind
// (mutex_object_posix.cpp, mutex_object_win.cpp).
#include <cstdint>
#include <string_view>

#include "platform/core/clock.h"
#include "platform/mutex/named_mutex.h"

namespace orvyn::platform {

class MutexObject {
 public:
  // A handle to the object of the name. With create the mutex is made when no process has it
  // open; existed tells whether one did. Null with a Windows error number on failure.
  static MutexObject* Obtain(std::string_view name, bool create, bool& existed, int& error);
  // Takes a handle away.
  static void Drop(MutexObject* object) noexcept;

  // Without a clock and sleeper the wait runs on the system's time.
  WaitResult Wait(uint32_t timeoutMs, Clock* clock, Sleeper* sleeper, int& error);
  bool Release(int& error);

 protected:
  MutexObject() = default;
  ~MutexObject() = default;
  MutexObject(const MutexObject&) = delete;
  MutexObject& operator=(const MutexObject&) = delete;
};

}  // namespace orvyn::platform
