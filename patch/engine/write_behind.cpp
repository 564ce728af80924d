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

// Writes waiting one after another in the same file go down as one, so the pieces the file layer
// hands the system end at the file's multiples of its piece size and not where each write ends.
void WriteBehind::WriterLoop() {
  platform::SpreadCurrentThreadOverProcess();
  std::unique_lock lock(m_lock);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stop || m_finished < m_posted; });
    if (m_stop)
      return;
    const uint64_t first = m_finished;
    uint64_t joined = 1;
    if (!m_failure) {
      while (first + joined < m_posted) {
        const Job& last = m_jobs[(first + joined - 1) % HELD_WRITES];
        const Job& next = m_jobs[(first + joined) % HELD_WRITES];
        if (next.file != last.file || next.offset != last.offset + last.count)
          break;
        ++joined;
      }
    }
    const bool write = !m_failure;
    lock.unlock();
    uint64_t made = 0;
    std::optional<Failure> failure;
    if (write)
      failure = MakeWrites(first, joined, made);
    for (uint64_t i = 0; i < joined; ++i)
      m_jobs[(first + i) % HELD_WRITES].keep.reset();
    lock.lock();
    if (failure)
      m_failure = std::move(failure);
    m_made += made;
    m_finished += joined;
    m_changed.notify_all();
  }
}

// The joined write runs on a stack holding only a mark, so what the file layer does to the stack
// (codes pushed onto it, or the stack cleared and set) is then done to the stack of the write it
// stopped in, as if that write had been made alone.
std::optional<WriteBehind::Failure> WriteBehind::MakeWrites(uint64_t first, uint64_t joined,
                                                            uint64_t& made) {
  platform::fs::WritePiece pieces[HELD_WRITES];
  for (uint64_t i = 0; i < joined; ++i) {
    const Job& job = m_jobs[(first + i) % HELD_WRITES];
    pieces[i] = {job.bytes, static_cast<size_t>(job.count)};
  }
  const Job& head = m_jobs[first % HELD_WRITES];
  ecs::ClearAndPush(STACK_MARK);
  ecs::SetMessage(MESSAGE_MARK);
  uint64_t done = 0;
  head.file->WriteGatheredAt(pieces, joined, &done, head.offset);
  made = 0;
  while (made < joined && done >= pieces[made].count) {
    done -= pieces[made].count;
    ++made;
  }
  if (made == joined) {
    ecs::Clear();
    // The install's bytes start for the disk while the walk goes on, not all at its end.
    uint64_t total = 0;
    for (uint64_t i = 0; i < joined; ++i)
      total += pieces[i].count;
    head.file->StartWriteBack(head.offset, total);
    return std::nullopt;
  }
  Job& stopped = m_jobs[(first + made) % HELD_WRITES];
  Failure failure;
  foundation::ErrorCodeList after;
  ecs::CopyToList(after);
  if (!after.empty() && after.front() == STACK_MARK) {
    after.pop_front();
    failure.codes = stopped.step.codes;
    failure.codes.insert(failure.codes.end(), after.begin(), after.end());
  } else {
    failure.codes = std::move(after);
  }
  char message[foundation::ERROR_MESSAGE_SIZE];
  failure.message = ecs::CopyMessage(message, sizeof message);
  if (failure.message == MESSAGE_MARK)
    failure.message = stopped.step.message;
  failure.step = std::move(stopped.step);
  ecs::Clear();
  ecs::SetMessage("");
  return failure;
}

}  // namespace orvyn::patch
