/*
 * Runs a worker's body as a small state machine held in m_state. Run goes from idle through Init
 * to running, repeats Step while the state stays running, and leaves it finished; Stop and
 * RequestStopState change it from other threads. Only Restart sets it back to idle, so a stopped
 * or finished worker needs Restart, not Start, to step again.
 */
#include "foundation/threads/worker_thread.h"

#include <cstring>

#include "foundation/errors/error_code_stack.h"
#include "foundation/text/utf8_codec.h"
#include "foundation/threads/thread_calls.h"
#include "foundation/threads/thread_registry.h"

namespace orvyn::foundation {

WorkerThread::WorkerThread(bool sleep_between_steps, const char* name, uint32_t interval_ms)
    : m_sleepBetweenSteps(sleep_between_steps), m_intervalMs(interval_ms), m_sleeper(SleepMs) {
  if (name != nullptr) {
    const size_t length = Utf8FitLength(name, kMaxNameLength);
    std::memcpy(m_name, name, length);
    m_name[length] = '\0';
  }
  ThreadRegistry::Create();
}

WorkerThread::~WorkerThread() {
  if (!IsFinished()) {
    Stop();
  }
}

bool WorkerThread::Start(uint32_t stack_size, int priority) {
  m_stackSize = stack_size;
  m_priority = priority;
  return Thread::Start(false, priority, stack_size, m_name) != kInvalidThreadId;
}

void WorkerThread::RequestStopState() {
  int32_t state = m_state.load();
  // A failed exchange reloads state, so a run that finishes meanwhile ends this loop and stays
  // finished.
  while (state == THREAD_IDLE || state == THREAD_RUNNING) {
    if (m_state.compare_exchange_weak(state, THREAD_STOP_REQUESTED)) {
      return;
    }
  }
}

bool WorkerThread::Stop() {
  const int32_t state = m_state.load();
  if (state == THREAD_IDLE || state == THREAD_RUNNING) {
    // A run that ends between the read and this exchange is set back to finished below.
    m_state.exchange(THREAD_STOP_REQUESTED);
  }
  RequestStop();
  Wait();
  m_state.exchange(THREAD_FINISHED);
  return true;
}

bool WorkerThread::Join() {
  // Unless overridden, this raises only the flag behind IsStopRequested; the Step loop tests
  // m_state instead.
  RequestStop();
  Wait();
  m_state.exchange(THREAD_FINISHED);
  return true;
}

bool WorkerThread::Restart() {
  Stop();
  m_state.exchange(THREAD_IDLE);
  return Thread::Start(false, m_priority, m_stackSize, m_name) != kInvalidThreadId;
}

void WorkerThread::Run() {
  ErrorCodeStack::ThreadStartup();
  ThreadRegistry::SetCurrentThreadAffinityMask(0xFFFFFFFFu);
  if (m_state.load() == THREAD_IDLE && Init()) {
    int32_t expected = THREAD_IDLE;
    // Fails when a stop was requested during Init: the loop is skipped, yet Exit still runs to
    // match Init.
    if (m_state.compare_exchange_strong(expected, THREAD_RUNNING)) {
      while (m_state.load() == THREAD_RUNNING) {
        if (Step() != 0) {
          break;
        }
        if (m_sleepBetweenSteps) {
          // A stop request is noticed only after this sleep, so Stop may wait a whole interval.
          m_sleeper(m_intervalMs);
        }
      }
    }
    Exit();
  }
  m_state.exchange(THREAD_FINISHED);
  ErrorCodeStack::ThreadShutdown();
}

bool WorkerThread::Init() {
  return true;
}

int32_t WorkerThread::Step() {
  return 0;
}

void WorkerThread::Exit() {}

}  // namespace orvyn::foundation
