#pragma once
// The process's one view of a named mutex: the lock file that all of the process's handles of
// that name share, the count of those handles, and which thread owns the mutex how many times.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/core/clock.h"
#include "platform/mutex/named_mutex.h"

namespace orvyn::platform {

class MutexObject {
 public:
  // Adds a handle to the object of the name. With create the mutex is made when no process has
  // it open; existed tells whether one did. Null with a Windows error number on failure.
  static MutexObject* Obtain(std::string_view name, bool create, bool& existed, int& error);
  // Takes a handle away; the last one closes the lock file, which drops the process's locks.
  static void Drop(MutexObject* object) noexcept;

  WaitResult Wait(uint32_t timeoutMs, Clock& clock, Sleeper& sleeper, int& error);
  bool Release(int& error);

  MutexObject(std::string path, int fd) noexcept : m_path(std::move(path)), m_fd(fd) {}
  ~MutexObject();
  MutexObject(const MutexObject&) = delete;
  MutexObject& operator=(const MutexObject&) = delete;

 private:
  enum class TakeResult { Taken, TakenAbandoned, Busy, Failed };
  TakeResult TryTake(int& error);

  const std::string m_path;
  const int m_fd;
  uint32_t m_handles = 1;  // guarded by the registry's lock

  std::mutex m_ownerLock;
  std::thread::id m_owner;
  uint32_t m_recursion = 0;
};

}  // namespace orvyn::platform
