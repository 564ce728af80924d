#include "foundation/threads/thread.h"

#include "foundation/threads/thread_registry.h"

namespace orvyn::foundation {

namespace {

void NativeEntry(void* argument) { ThreadEntry(static_cast<Thread*>(argument)); }

}  // namespace

void ThreadEntry(Thread* thread) {
    thread->Run();
    if (ThreadRegistry* registry = ThreadRegistry::Get()) {
        registry->Unregister(thread, thread->IsAutoDelete());
    }
    // An auto-delete object may be deleted as soon as this is set.
    thread->event_.Set();
}

Thread::Thread() = default;

Thread::~Thread() {
    native_.reset();  // joins the thread of the latest run
}

uint32_t Thread::Start(bool auto_delete, int priority, uint32_t stack_size, const char* name) {
    stop_requested_ = false;
    auto_delete_ = auto_delete;
    event_.Reset();

    std::unique_ptr<platform::NativeThread> native =
        platform::NativeThread::CreateSuspended(stack_size, NativeEntry, this, name ? name : "");
    if (!native) {
        // Nothing runs, so whoever waits for this object must not wait.
        event_.Set();
        return kInvalidThreadId;
    }
    native_ = std::move(native);  // the previous run's thread is joined here
    thread_id_ = native_->GetId();

    if (affinity_mask_ != 0) {
        native_->SetAffinityMask(affinity_mask_);
    }
    native_->SetPriority(priority);

    // Registered before the body can run, so the body's own unregistration always finds it.
    if (!ThreadRegistry::Create()->Register(this)) {
        native_.reset();  // the suspended thread ends without running the body
        event_.Set();
        return kInvalidThreadId;
    }
    const uint32_t id = native_->GetId();
    native_->Resume();
    return id;
}

void Thread::Wait() { event_.Wait(); }

bool Thread::IsFinished() { return event_.WaitFor(0); }

void Thread::SetAffinityMask(uint32_t mask) {
    affinity_mask_ = mask;
    if (native_) {
        native_->SetAffinityMask(mask);
    }
}

void Thread::SetPriority(int priority) {
    if (!last_priority_) {
        last_priority_ = native_ ? native_->GetPriority() : platform::kThreadPriorityErrorReturn;
    }
    if (priority == *last_priority_) {
        return;
    }
    if (native_) {
        native_->SetPriority(priority);
    }
    last_priority_ = priority;
}

void Thread::RequestStop() { stop_requested_ = true; }

void Thread::Run() {}

}  // namespace orvyn::foundation
