#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace orvyn::platform {

// Windows thread priorities, which the callers keep using; on Linux they map to nice values
// of the one thread (raising above normal needs the privilege to do so, else it fails). A
// process that could not go back to normal from a nice value lowers through the batch
// scheduling class instead (scheduling.h).
inline constexpr int kThreadPriorityIdle = -15;
inline constexpr int kThreadPriorityLowest = -2;
inline constexpr int kThreadPriorityBelowNormal = -1;
inline constexpr int kThreadPriorityNormal = 0;
inline constexpr int kThreadPriorityAboveNormal = 1;
inline constexpr int kThreadPriorityHighest = 2;
inline constexpr int kThreadPriorityTimeCritical = 15;
inline constexpr int kThreadPriorityErrorReturn = 0x7FFFFFFF;

int NiceFromThreadPriority(int priority);
int ThreadPriorityFromNice(int nice);

// One OS thread, created suspended: it runs its entry only after Resume, so affinity and
// priority can be applied first. Destroying the object waits for the thread to end (a thread
// that was never resumed ends without running its entry); destroyed on its own thread, the
// object lets the thread go on by itself.
class NativeThread {
 public:
  using Entry = void (*)(void* argument);

  // Null when no thread could be created. The stack size is what the thread commits at its
  // start, within the program's own reservation on Windows; 0 takes the platform default. On
  // Linux, where the size is a hard limit, a smaller size than the default is raised to it.
  static std::unique_ptr<NativeThread> CreateSuspended(size_t stack_size, Entry entry,
                                                       void* argument, const std::string& name);
  ~NativeThread();

  NativeThread(const NativeThread&) = delete;
  NativeThread& operator=(const NativeThread&) = delete;

  void Resume();
  uint32_t GetId() const { return m_id; }
  size_t GetStackSize() const { return m_stackSize; }

  // Both are no-ops that return false once the thread has ended.
  bool SetAffinityMask(uint64_t mask);
  bool SetPriority(int priority);
  // kThreadPriorityErrorReturn once the thread has ended.
  int GetPriority();

  struct Control;
  struct Key {
    explicit Key() = default;
  };
  NativeThread(Key, std::shared_ptr<Control> control, uint32_t id, size_t stack_size);

 private:
  std::shared_ptr<Control> m_control;
  uint32_t m_id;
  size_t m_stackSize;
};

// Makes the next count thread creations fail, as when the system is out of threads.
void InjectThreadCreateFailures(int count);

}  // namespace orvyn::platform
