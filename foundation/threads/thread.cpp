#include "foundation/threads/thread.h"

#include "foundation/threads/thread_registry.h"

namespace orvyn::foundation {

namespace {

void NativeEntry(void* argument) {
  ThreadEntry(static_cast<Thread*>(argument));
}

}  // namespace

void ThreadEntry(Thread* thread) {
  thread->Run();
  // An auto-delete object may be deleted as soon as its event is set.
  if (ThreadRegistry* registry = ThreadRegistry::Get()) {
    registry->Unregister(thread, thread->IsAutoDelete(), thread->m_event);
  } else {
    thread->m_event.Set();
  }
}

Thread::Thread() = default;

Thread::~Thread() {
  m_native.reset();  // joins the thread of the latest run
}

uint32_t Thread::Start(bool auto_delete, int priority, uint32_t stack_size, const char* name) {
  m_stopRequested = false;
  m_autoDelete = auto_delete;
  m_event.Reset();

  std::unique_ptr<platform::NativeThread> native = platform::NativeThread::CreateSuspended(
      stack_size != 0 ? stack_size : kDefaultStackSize, NativeEntry, this, name ? name : "");
  if (!native) {
    // Nothing runs, so whoever waits for this object must not wait.
    m_event.Set();
    return kInvalidThreadId;
  }
  m_native = std::move(native);  // the previous run's thread is joined here
  m_threadId = m_native->GetId();

  if (m_affinityMask != 0) {
    m_native->SetAffinityMask(m_affinityMask);
  }
  m_native->SetPriority(priority);

  // Registered before the body can run, so the body's own unregistration always finds it.
  if (!ThreadRegistry::Create()->Register(this)) {
    m_native.reset();  // the suspended thread ends without running the body
    m_event.Set();
    return kInvalidThreadId;
  }
  const uint32_t id = m_native->GetId();
  m_native->Resume();
  return id;
}

void Thread::Wait() {
  m_event.Wait();
}

bool Thread::IsFinished() {
  return m_event.WaitFor(0);
}

void Thread::SetAffinityMask(uint32_t mask) {
  m_affinityMask = mask;
  if (m_native) {
    m_native->SetAffinityMask(mask);
  }
}

void Thread::SetPriority(int priority) {
  if (!m_lastPriority) {
    m_lastPriority = m_native ? m_native->GetPriority() : platform::kThreadPriorityErrorReturn;
  }
  if (priority == *m_lastPriority) {
    return;
  }
  if (m_native) {
    m_native->SetPriority(priority);
  }
  m_lastPriority = priority;
}

void Thread::RequestStop() {
  m_stopRequested = true;
}

void Thread::Run() {}

}  // namespace orvyn::foundation
