#include "platform/threads/native_thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>

#include "platform/threads/native_thread_start.h"
#include "platform/threads/scheduling.h"
#include "platform/threads/thread_calls.h"

namespace orvyn::platform {

bool SetThreadAffinity(pthread_t thread, uint64_t mask);

namespace {

enum class Gate { kSuspended, kRun, kAbandon };

}  // namespace

struct NativeThread::Control : ThreadStart {
  explicit Control(ThreadStart start) : ThreadStart(std::move(start)) {}
  std::mutex mutex;
  std::condition_variable changed;
  Gate gate = Gate::kSuspended;
  bool id_known = false;
  bool ended = false;  // set under the mutex as the thread's last step: the tid is live before
  uint32_t id = 0;
  pthread_t handle{};
  bool joinable = false;
};

namespace {

void* Trampoline(void* handOver) {
  const ThreadControl control = TakeHandOver(handOver);

  SetCurrentThreadName(control->name);
  Gate gate;
  {
    std::unique_lock<std::mutex> lock(control->mutex);
    control->id = CurrentThreadId();
    control->id_known = true;
    control->changed.notify_all();
    control->changed.wait(lock, [&] { return control->gate != Gate::kSuspended; });
    gate = control->gate;
  }
  if (gate == Gate::kRun) {
    control->entry(control->argument);
  }
  std::lock_guard<std::mutex> lock(control->mutex);
  control->ended = true;
  return nullptr;
}

}  // namespace

ThreadControl NewThreadControl(ThreadStart start) {
  return std::make_shared<NativeThread::Control>(std::move(start));
}

namespace {

size_t DefaultStackSize() {
  pthread_attr_t attr;
  size_t size = 0;
  if (::pthread_attr_init(&attr) == 0) {
    ::pthread_attr_getstacksize(&attr, &size);
    ::pthread_attr_destroy(&attr);
  }
  return size;
}

}  // namespace

// A thread's stack size is a hard limit here: a size below the default is raised to it, so that
// no thread runs short of stack where the same thread on Windows would only commit less at first.
size_t StackSizeFor(size_t asked) {
  const size_t unit = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  return (std::max(asked, DefaultStackSize()) + unit - 1) / unit * unit;
}

bool CreateSuspendedThread(const ThreadControl& control, size_t stackSize,
                           std::unique_ptr<ThreadControl>& handOver, uint32_t& id) {
  pthread_attr_t attr;
  if (::pthread_attr_init(&attr) != 0) {
    return false;
  }
  if (stackSize != DefaultStackSize() && ::pthread_attr_setstacksize(&attr, stackSize) != 0) {
    ::pthread_attr_destroy(&attr);
    return false;
  }
  pthread_t handle;
  const int created = ::pthread_create(&handle, &attr, Trampoline, handOver.get());
  ::pthread_attr_destroy(&attr);
  if (created != 0) {
    return false;
  }
  handOver.release();  // the new thread owns it now
  std::unique_lock<std::mutex> lock(control->mutex);
  control->handle = handle;
  control->joinable = true;
  control->changed.wait(lock, [&] { return control->id_known; });
  id = control->id;
  return true;
}

NativeThread::~NativeThread() {
  pthread_t handle;
  {
    std::lock_guard<std::mutex> lock(m_control->mutex);
    if (m_control->gate == Gate::kSuspended) {
      m_control->gate = Gate::kAbandon;
      m_control->changed.notify_all();
    }
    handle = m_control->handle;
  }
  if (::pthread_equal(handle, ::pthread_self())) {
    ::pthread_detach(handle);
  } else {
    ::pthread_join(handle, nullptr);
  }
}

void NativeThread::Resume() {
  // Once resumed, the body may end and its owner be deleted on another thread before this
  // returns; only the shared control block is touched from here on.
  const std::shared_ptr<Control> control = m_control;
  std::lock_guard<std::mutex> lock(control->mutex);
  if (control->gate == Gate::kSuspended) {
    control->gate = Gate::kRun;
    control->changed.notify_all();
  }
}

bool NativeThread::SetAffinityMask(uint64_t mask) {
  std::lock_guard<std::mutex> lock(m_control->mutex);
  return !m_control->ended && SetThreadAffinity(m_control->handle, mask);
}

bool NativeThread::SetPriority(int priority) {
  std::lock_guard<std::mutex> lock(m_control->mutex);
  // Holding the mutex keeps the thread from passing its last step, so its id cannot have
  // been handed to another thread meanwhile.
  return !m_control->ended && ApplyThreadPriority(m_control->id, priority, ChooseLoweringMethod());
}

int NativeThread::GetPriority() {
  std::lock_guard<std::mutex> lock(m_control->mutex);
  if (m_control->ended) {
    return kThreadPriorityErrorReturn;
  }
  return ReadThreadPriority(m_control->id);
}

}  // namespace orvyn::platform
