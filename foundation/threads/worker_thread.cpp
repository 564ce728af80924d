#include "foundation/threads/worker_thread.h"

#include <cstring>

#include "foundation/errors/error_code_stack.h"
#include "foundation/text/utf8_codec.h"
#include "foundation/threads/thread_calls.h"
#include "foundation/threads/thread_registry.h"

namespace orvyn::foundation {

WorkerThread::WorkerThread(bool sleep_between_steps, const char* name, uint32_t interval_ms)
    : sleep_between_steps_(sleep_between_steps), interval_ms_(interval_ms), sleeper_(SleepMs) {
    if (name != nullptr) {
        const size_t length = Utf8FitLength(name, kMaxNameLength);
        std::memcpy(name_, name, length);
        name_[length] = '\0';
    }
    ThreadRegistry::Create();
}

WorkerThread::~WorkerThread() {
    if (!IsFinished()) {
        Stop();
    }
}

bool WorkerThread::Start(uint32_t stack_size, int priority) {
    stack_size_ = stack_size;
    priority_ = priority;
    return Thread::Start(false, priority, stack_size, name_) != kInvalidThreadId;
}

void WorkerThread::RequestStopState() {
    int32_t state = state_.load();
    while (state == THREAD_IDLE || state == THREAD_RUNNING) {
        if (state_.compare_exchange_weak(state, THREAD_STOP_REQUESTED)) {
            return;
        }
    }
}

bool WorkerThread::Stop() {
    const int32_t state = state_.load();
    if (state == THREAD_IDLE || state == THREAD_RUNNING) {
        // A run that ends between the read and this exchange is set back to finished below.
        state_.exchange(THREAD_STOP_REQUESTED);
    }
    RequestStop();
    Wait();
    state_.exchange(THREAD_FINISHED);
    return true;
}

bool WorkerThread::Join() {
    RequestStop();
    Wait();
    state_.exchange(THREAD_FINISHED);
    return true;
}

bool WorkerThread::Restart() {
    Stop();
    state_.exchange(THREAD_IDLE);
    return Thread::Start(false, priority_, stack_size_, name_) != kInvalidThreadId;
}

void WorkerThread::Run() {
    ErrorCodeStack::ThreadStartup();
    ThreadRegistry::SetCurrentThreadAffinityMask(0xFFFFFFFFu);
    if (state_.load() == THREAD_IDLE && Init()) {
        int32_t expected = THREAD_IDLE;
        if (state_.compare_exchange_strong(expected, THREAD_RUNNING)) {
            while (state_.load() == THREAD_RUNNING) {
                if (Step() != 0) {
                    break;
                }
                if (sleep_between_steps_) {
                    sleeper_(interval_ms_);
                }
            }
        }
        Exit();
    }
    state_.exchange(THREAD_FINISHED);
    ErrorCodeStack::ThreadShutdown();
}

bool WorkerThread::Init() { return true; }

int32_t WorkerThread::Step() { return 0; }

void WorkerThread::Exit() {}

}  // namespace orvyn::foundation
