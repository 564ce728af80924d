/*
 * Post and Loop share one slot under m_lock: Post fills it and signals m_wake, then Loop empties
 * it and runs the task unlocked, so posting never waits for a task to end.
 */
#include "foundation/threads/serial_worker.h"

#include <utility>

namespace orvyn::foundation {

SerialWorker::SerialWorker() : m_thread([this] { Loop(); }) {}

SerialWorker::~SerialWorker() {
  {
    std::lock_guard lock(m_lock);
    m_stop = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void SerialWorker::Post(Task task) {
  if (!task)
    return;
  {
    std::lock_guard lock(m_lock);
    m_waiting = std::move(task);
  }
  m_wake.notify_one();
}

void SerialWorker::Drain() {
  std::unique_lock lock(m_lock);
  m_idle.wait(lock, [this] { return !m_waiting && !m_busy; });
}

bool SerialWorker::IsIdle() const {
  std::lock_guard lock(m_lock);
  return !m_waiting && !m_busy;
}

void SerialWorker::Loop() {
  std::unique_lock lock(m_lock);
  for (;;) {
    m_wake.wait(lock, [this] { return m_waiting || m_stop; });
    // A stop request ends the loop only when the slot is empty, so a waiting task still runs.
    if (!m_waiting)
      return;
    Task task = std::exchange(m_waiting, nullptr);
    // Set under the same lock hold that empties the slot, so Drain never sees a false idle moment
    // in between.
    m_busy = true;
    lock.unlock();
    task();
    // The task's captures go before the owner hears that the worker is idle.
    task = nullptr;
    lock.lock();
    m_busy = false;
    m_idle.notify_all();
  }
}

}  // namespace orvyn::foundation
