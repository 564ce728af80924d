#include "patch/engine/write_behind.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

#include "foundation/errors/error_code_stack.h"
#include "patch/engine/engine_codes.h"
#include "patch/engine/game_file_opener.h"
#include "platform/threads/thread_calls.h"

namespace orvyn::patch {

namespace ecs = foundation::ErrorCodeStack;

namespace {

size_t PathKey(const foundation::Utf8String& path) {
  return std::hash<std::string_view>()(std::string_view(path.CStr(), path.ByteLength()));
}

}  // namespace

WriteBehind::WriteBehind() {
  for (std::thread& writer : m_writers)
    writer = std::thread([this] { WriterLoop(); });
}

WriteBehind::~WriteBehind() {
  {
    std::lock_guard lock(m_lock);
    m_stop = true;
  }
  m_wake.notify_all();
  m_turn.notify_all();
  for (std::thread& writer : m_writers)
    writer.join();
}

void WriteBehind::WaitForFinished(std::unique_lock<std::mutex>& lock, uint64_t job) {
  if (m_finished >= job)
    return;
  m_waitingFor = job;
  m_changed.wait(lock, [&] { return m_finished >= job; });
  m_waitingFor = UINT64_MAX;
}

void WriteBehind::Post(foundation::Win32File& file, const uint8_t* bytes, uint64_t count,
                       uint64_t offset, std::shared_ptr<const void> keep, Step step) {
  const size_t key = PathKey(step.path);
  std::unique_lock lock(m_lock);
  // The piece of m_copies is free once the write that used it last is made.
  const uint64_t piece = m_writesPosted % HELD_WRITES;
  if (m_writesPosted >= HELD_WRITES)
    WaitForFinished(lock, m_writeJobs[piece] + 1);
  if (m_posted - m_finished >= HELD_JOBS)
    WaitForFinished(lock, m_posted - HELD_JOBS / 2);
  m_writeJobs[piece] = m_posted;
  ++m_writesPosted;
  Job& job = Slot(m_posted);
  job.file = &file;
  job.count = count;
  job.offset = offset;
  job.step = std::move(step);
  if (keep) {
    job.bytes = bytes;
    job.keep = std::move(keep);
  } else {
    if (!m_copies)
      m_copies = platform::AllocateLargeBuffer(HELD_WRITES * COPIED_BYTES);
    uint8_t* copy = m_copies.get() + piece * COPIED_BYTES;
    lock.unlock();
    std::memcpy(copy, bytes, count);
    lock.lock();
    job.bytes = copy;
  }
  Enqueue(lock, key);
}

void WriteBehind::PostFile(FilePlace target, const uint8_t* bytes, uint64_t count,
                           std::shared_ptr<const void> keep, Step step) {
  const size_t key = PathKey(step.path);
  std::unique_lock lock(m_lock);
  if (m_posted - m_finished >= HELD_JOBS)
    WaitForFinished(lock, m_posted - HELD_JOBS / 2);
  Job& job = Slot(m_posted);
  job.file = nullptr;
  job.target = std::move(target);
  job.bytes = bytes;
  job.count = count;
  job.offset = 0;
  job.keep = std::move(keep);
  job.step = std::move(step);
  Enqueue(lock, key);
}

void WriteBehind::Enqueue(std::unique_lock<std::mutex>& lock, size_t pathKey) {
  Slot(m_posted).pathKey = pathKey;
  ++m_posted;
  m_postedCount.store(m_posted, std::memory_order_relaxed);
  lock.unlock();
  m_wake.notify_one();
}

bool WriteBehind::Touches(const foundation::Utf8String& path) const {
  const size_t key = PathKey(path);
  std::lock_guard lock(m_lock);
  // One made ahead is not done with until the writes before it are: a failure among them
  // deletes it again.
  for (uint64_t job = m_finished; job < m_posted; ++job) {
    if (Slot(job).pathKey == key && Slot(job).step.path == path)
      return true;
  }
  return false;
}

const WriteBehind::Failure* WriteBehind::Wait() {
  std::unique_lock lock(m_lock);
  WaitForFinished(lock, m_posted);
  return m_failure ? &*m_failure : nullptr;
}

void WriteBehind::Reset() {
  std::unique_lock lock(m_lock);
  WaitForFinished(lock, m_posted);
  m_failure.reset();
  m_posted = m_taken = m_finished = m_failedAt = m_writesPosted = 0;
  m_postedCount.store(0, std::memory_order_relaxed);
  m_madeCount.store(0, std::memory_order_release);
}

uint64_t WriteBehind::Posted() const {
  return m_postedCount.load(std::memory_order_relaxed);
}

uint64_t WriteBehind::Made() const {
  return m_madeCount.load(std::memory_order_acquire);
}

bool WriteBehind::NextMayStart() const {
  return m_taken < m_posted && (Slot(m_taken).file == nullptr || m_finished == m_taken);
}

// Writes waiting one after another in the same file go down as one, so the pieces the file layer
// hands the system end at the file's multiples of its piece size and not where each write ends.
void WriteBehind::WriterLoop() {
  platform::SpreadCurrentThreadOverProcess();
  std::unique_lock lock(m_lock);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stop || NextMayStart(); });
    if (m_stop)
      return;
    const uint64_t first = m_taken;
    // Every failure is of a job taken before this one.
    const bool write = !m_failure;
    uint64_t joined = 1;
    if (write && Slot(first).file != nullptr) {
      while (joined < HELD_WRITES && first + joined < m_posted) {
        const Job& last = Slot(first + joined - 1);
        const Job& next = Slot(first + joined);
        if (next.file != last.file || next.offset != last.offset + last.count)
          break;
        ++joined;
      }
    }
    m_taken += joined;
    // The other writer may take the next job meanwhile.
    if (NextMayStart())
      m_wake.notify_one();
    lock.unlock();
    uint64_t made = 0;
    bool created = false;
    std::optional<Failure> failure;
    if (write && Slot(first).file != nullptr)
      failure = MakeWrites(first, joined, made);
    else if (write)
      failure = MakeFile(first, lock, created);
    for (uint64_t i = 0; i < joined; ++i)
      Slot(first + i).keep.reset();
    lock.lock();
    Finish(first, joined, made, std::move(failure), created);
  }
}

void WriteBehind::Finish(uint64_t first, uint64_t joined, uint64_t made,
                         std::optional<Failure> failure, bool created) {
  for (uint64_t i = 0; i < joined; ++i)
    Slot(first + i).done = true;
  Slot(first).created = created;
  if (failure && (!m_failure || first + made < m_failedAt)) {
    m_failure = std::move(failure);
    m_failedAt = first + made;
  }
  if (m_failure)
    UndoAfterFailure();
  const uint64_t before = m_finished;
  while (m_finished < m_taken && Slot(m_finished).done) {
    Job& job = Slot(m_finished);
    job.done = job.created = false;
    // A folder held open cannot be removed on Windows: the walk may remove it next.
    job.target = FilePlace();
    ++m_finished;
  }
  if (m_finished == before)
    return;
  // Those made are the jobs finished in order before the first failure.
  m_madeCount.store(m_failure ? std::min(m_finished, m_failedAt) : m_finished,
                    std::memory_order_release);
  if (m_finished >= m_waitingFor)
    m_changed.notify_one();
  // A write into an open file, or a file that is there, waits for its turn.
  if (m_waitingForTurn > 0)
    m_turn.notify_all();
  if (NextMayStart())
    m_wake.notify_one();
}

void WriteBehind::UndoAfterFailure() {
  // The slots of the jobs before m_finished may hold later ones by now.
  for (uint64_t job = std::max(m_failedAt + 1, m_finished); job < m_taken; ++job) {
    Job& ahead = Slot(job);
    if (!ahead.done || !ahead.created)
      continue;
    ahead.created = false;
    ahead.target.folder->Unlink(ahead.target.name.CStr());
  }
}

// The joined write runs on a stack holding only a mark, so what the file layer does to the stack
// (codes pushed onto it, or the stack cleared and set) is then done to the stack of the write it
// stopped in, as if that write had been made alone.
std::optional<WriteBehind::Failure> WriteBehind::MakeWrites(uint64_t first, uint64_t joined,
                                                            uint64_t& made) {
  platform::fs::WritePiece pieces[HELD_WRITES];
  for (uint64_t i = 0; i < joined; ++i) {
    const Job& job = Slot(first + i);
    pieces[i] = {job.bytes, static_cast<size_t>(job.count)};
  }
  const Job& head = Slot(first);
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
  return FailureAfter(Slot(first + made), Slot(first + made).step.code);
}

// As the walk makes a file in place: opened (a new one created), written, closed; a failed write
// closes the file as it is. No write-back hint: for a small file it costs more than it brings.
std::optional<WriteBehind::Failure> WriteBehind::MakeFile(uint64_t job,
                                                          std::unique_lock<std::mutex>& lock,
                                                          bool& created) {
  Job& made = Slot(job);
  const FilePlace& target = made.target;
  ecs::ClearAndPush(STACK_MARK);
  ecs::SetMessage(MESSAGE_MARK);
  GameFileOpener opener(target);
  foundation::Win32File file;
  int code = 0;
  created = opener.CreateNew(target.name, file);
  if (!created) {
    // Cut ahead of a write that then failed, a file could not be put back as it was.
    lock.lock();
    ++m_waitingForTurn;
    m_turn.wait(lock, [&] { return m_stop || m_finished == job; });
    --m_waitingForTurn;
    // A later job may have failed meanwhile: this one still comes first.
    const bool dropped = m_stop || (m_failure && m_failedAt < job);
    lock.unlock();
    if (dropped) {
      ecs::Clear();
      ecs::SetMessage("");
      return std::nullopt;
    }
    code = WithOpenAttempts([&](int attempt) {
      return opener.OpenOnce(target.gameFolder, target.relative, "w+b", file, attempt == 0);
    });
  }
  if (code == 0 && made.count > 0) {
    uint64_t done = 0;
    if (!file.WriteAt(made.bytes, static_cast<uint32_t>(made.count), &done, 0) ||
        done != made.count) {
      code = ERR_ARC_SHORT_WRITE;
    }
  }
  file.Close();
  if (code == 0) {
    ecs::Clear();
    ecs::SetMessage("");
    return std::nullopt;
  }
  return FailureAfter(made, code);
}

std::optional<WriteBehind::Failure> WriteBehind::FailureAfter(const Job& stopped, int code) {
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
  // Copied: the walk may look at the job's path until it is finished.
  failure.step = stopped.step;
  failure.step.code = code;
  ecs::Clear();
  ecs::SetMessage("");
  return failure;
}

}  // namespace orvyn::patch
