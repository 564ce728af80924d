#pragma once
// Named mutexes shared by every process of the machine, as the suite's programs and the
// installer use them to keep out of each other's way. Ownership belongs to a thread and is
// recursive; closing one handle neither releases the mutex nor ends its existence while another
// handle of the process is open. A wait that takes a mutex whose last owner died holding it
// reports WAIT_ABANDONED (and owns it).
//
// On Windows these are the system's named mutexes (mutex_name.h gives the system name). On Linux
// each name is a lock file (see lock_folder.h) held with open-file-description locks: a shared
// lock on byte 0 while any handle of a process is open ("the mutex exists") and an exclusive lock
// on byte 1 while a thread of a process owns it. A process that ends, however it ends, drops
// both; within a process all handles of one name share one lock file.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/clock.h"

namespace orvyn::platform {

inline constexpr uint32_t INFINITE_WAIT = 0xFFFFFFFFu;

enum class WaitResult : uint32_t {
  WAIT_OBJECT_0 = 0,
  WAIT_ABANDONED = 0x80,
  WAIT_TIMEOUT = 0x102,
  WAIT_FAILED = 0xFFFFFFFFu,
};

class MutexObject;

class NamedMutex {
 public:
  NamedMutex() noexcept = default;
  ~NamedMutex() { Close(); }
  NamedMutex(NamedMutex&& other) noexcept;
  NamedMutex& operator=(NamedMutex&& other) noexcept;
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // Closes a held handle, then opens the mutex of that name, making it when no process has it
  // open; never owned by the call. True when a handle is held; LastError() is then
  // ERROR_ALREADY_EXISTS when the mutex existed before, else 0.
  bool Create(std::string_view name);
  // Closes a held handle, then opens an existing mutex: false with ERROR_FILE_NOT_FOUND when no
  // process has it open, ERROR_ACCESS_DENIED when its lock file may not be opened.
  bool Open(std::string_view name);
  // Whether a mutex of that name exists; a mutex whose lock file this user may not open counts
  // as present, as does one that another process is busy creating past a short bound.
  static bool Exists(std::string_view name);

  // Waits up to the time (INFINITE_WAIT: no limit) for ownership; the calling thread may take a
  // mutex it owns again. The wait polls on the given clock and sleeper.
  WaitResult Wait(uint32_t timeoutMs, Clock& clock, Sleeper& sleeper);
  WaitResult Wait(uint32_t timeoutMs);
  // Gives up one level of the calling thread's ownership; false with ERROR_NOT_OWNER when the
  // thread does not own it.
  bool Release();
  // Drops the handle; the mutex goes away when no handle of any process remains.
  void Close() noexcept;

  bool IsOpen() const noexcept { return m_object != nullptr; }
  bool AlreadyExisted() const noexcept { return m_alreadyExisted; }
  // The Windows error number of the last Create, Open, Wait or Release, 0 after success.
  int LastError() const noexcept { return m_lastError; }

 private:
  bool Obtain(std::string_view name, bool create);

  MutexObject* m_object = nullptr;
  bool m_alreadyExisted = false;
  int m_lastError = 0;
};

}  // namespace orvyn::platform
