#include "patch/engine/write_behind.h"

#include <cstring>

#include "foundation/errors/error_code_stack.h"
#include "platform/threads/thread_calls.h"

namespace orvyn::patch {

namespace ecs = foundation::ErrorCodeStack;

WriteBehind::WriteBehind() : m_writer([this] { WriterLoop(); }) {}

WriteBehind::~WriteBehind() {
  {
    std::lock_guard lock(m_lock);
    m_stop = true;
  }
  m_wake.notify_all();
  m_writer.join();
}

void WriteBehind::Post(foundation::Win32File& file, const uint8_t* bytes, uint64_t count,
                       uint64_t offset, std::shared_ptr<const void> keep, Step step) {
  std::unique_lock lock(m_lock);
  m_changed.wait(lock, [this] { return m_posted - m_finished < HELD_WRITES; });
  Job& job = m_jobs[m_posted % HELD_WRITES];
  job.file = &file;
  job.count = count;
  job.offset = offset;
  job.step = std::move(step);
  if (keep) {
    job.bytes = bytes;
    job.keep = std::move(keep);
  } else {
    // The slot's piece is free: the job that used it last is finished.
    if (!m_copies)
      m_copies = platform::AllocateLargeBuffer(HELD_WRITES * COPIED_BYTES);
    uint8_t* copy = m_copies.get() + (m_posted % HELD_WRITES) * COPIED_BYTES;
    lock.unlock();
    std::memcpy(copy, bytes, count);
    lock.lock();
    job.bytes = copy;
  }
  ++m_posted;
  lock.unlock();
  m_wake.notify_one();
}

const WriteBehind::Failure* WriteBehind::Wait() {
  std::unique_lock lock(m_lock);
  m_changed.wait(lock, [this] { return m_finished == m_posted; });
  return m_failure ? &*m_failure : nullptr;
}

void WriteBehind::Reset() {
  std::unique_lock lock(m_lock);
  m_changed.wait(lock, [this] { return m_finished == m_posted; });
  m_failure.reset();
  m_posted = m_finished = m_made = 0;
}

uint64_t WriteBehind::Posted() const {
  std::lock_guard lock(m_lock);
  return m_posted;
}

uint64_t WriteBehind::Made() const {
  std::lock_guard lock(m_lock);
  return m_made;
}

void WriteBehind::WriterLoop() {
  platform::SpreadCurrentThreadOverProcess();
  std::unique_lock lock(m_lock);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stop || m_finished < m_posted; });
    if (m_stop)
      return;
    Job& job = m_jobs[m_finished % HELD_WRITES];
    const bool write = !m_failure;
    lock.unlock();
    bool ok = true;
    Failure failure;
    if (write) {
      // The file layer's codes land on the stack the walk had when it handed the write over.
      ecs::ReplaceWithList(job.step.codes);
      ecs::SetMessage(job.step.message.c_str());
      uint64_t done = 0;
      ok = job.file->WriteAt(job.bytes, static_cast<uint32_t>(job.count), &done, job.offset) &&
           done == job.count;
      if (!ok) {
        ecs::CopyToList(failure.codes);
        char message[foundation::ERROR_MESSAGE_SIZE];
        failure.message = ecs::CopyMessage(message, sizeof message);
        failure.step = std::move(job.step);
      }
      ecs::Clear();
    }
    job.keep.reset();
    lock.lock();
    if (!ok)
      m_failure = std::move(failure);
    else if (write)
      ++m_made;
    ++m_finished;
    m_changed.notify_all();
  }
}

}  // namespace orvyn::patch
