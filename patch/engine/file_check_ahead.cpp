/*
 * Spreads whole-file hashing over helper threads and hands the results back by file. Added jobs
 * wait in a queue and are also indexed by kind and path; a helper starts the front one when the
 * byte budget has room, and publishes its progress under the job's own lock. The checking thread
 * takes a started job out of the index, which frees its share of the budget, and then waits on the
 * job itself. Shared ownership keeps a job alive for whichever side finishes with it last.
 */
#include "patch/engine/file_check_ahead.h"

#include <algorithm>
#include <bit>

#include "foundation/codec/sha1_context.h"
#include "foundation/errors/error_code_stack.h"
#include "foundation/files/win32_file.h"
#include "patch/engine/arcpack_hash_task.h"
#include "patch/engine/file_check_task.h"
#include "platform/threads/thread_calls.h"

namespace orvyn::patch {

unsigned FileCheckAhead::HelpersForCallingThread() {
  // Counts the set bits of the affinity mask: a mask of 0b1111 gives 4 helpers, a mask with one
  // bit gives 0.
  const int processors = std::popcount(platform::GetCurrentThreadAffinityMask());
  return processors > 1 ? static_cast<unsigned>(processors) : 0;
}

namespace {

constexpr uint64_t AHEAD_BYTES_PER_HELPER = uint64_t{128} << 20;

}  // namespace

FileCheckAhead::FileCheckAhead(unsigned helpers)
    : m_aheadLimit(std::max(1u, helpers) * AHEAD_BYTES_PER_HELPER) {
  for (unsigned i = 0; i < helpers; ++i)
    m_helpers.emplace_back([this] { HelperLoop(); });
}

FileCheckAhead::~FileCheckAhead() {
  {
    // m_stop is atomic, but setting it under the lock keeps a helper from testing it, missing the
    // notify and then sleeping forever, which would hang the joins below.
    std::lock_guard lock(m_lock);
    m_stop = true;
  }
  m_wake.notify_all();
  for (std::thread& helper : m_helpers)
    helper.join();
}

void FileCheckAhead::AddArcPackFile(const Utf8String& fullPath, int32_t prefixLength,
                                    uint64_t size) {
  Add(std::make_shared<Job>(Job::Kind::ARCPACK, fullPath, prefixLength, size));
}

void FileCheckAhead::AddListedFile(const Utf8String& path, uint64_t size) {
  Add(std::make_shared<Job>(Job::Kind::LISTED, path, 0, size));
}

void FileCheckAhead::Add(std::shared_ptr<Job> job) {
  {
    std::lock_guard lock(m_lock);
    // A file met twice is read once, for the first.
    if (!m_byFile.emplace(Key{job->m_kind, job->m_path}, job).second)
      return;
    m_waiting.push_back(std::move(job));
  }
  m_wake.notify_one();
}

std::shared_ptr<FileCheckAhead::Job> FileCheckAhead::TakeArcPackFile(const Utf8String& fullPath) {
  return Take(Job::Kind::ARCPACK, fullPath);
}

std::shared_ptr<FileCheckAhead::Job> FileCheckAhead::TakeListedFile(const Utf8String& path,
                                                                    uint64_t size) {
  std::shared_ptr<Job> job = Take(Job::Kind::LISTED, path);
  // On a size mismatch the job is already out of the index and its bytes are given back, so the
  // caller just reads the file itself.
  return job != nullptr && job->m_size == size ? job : nullptr;
}

std::shared_ptr<FileCheckAhead::Job> FileCheckAhead::Take(Job::Kind kind, const Utf8String& path) {
  std::shared_ptr<Job> job;
  {
    std::lock_guard lock(m_lock);
    auto found = m_byFile.find(Key{kind, path});
    if (found == m_byFile.end())
      return nullptr;
    job = std::move(found->second);
    m_byFile.erase(found);
    // Still queued means no helper has started it. Its bytes were not counted yet, so it leaves
    // the queue without touching m_aheadBytes.
    auto waiting = std::find(m_waiting.begin(), m_waiting.end(), job);
    if (waiting != m_waiting.end()) {
      m_waiting.erase(waiting);
      return nullptr;
    }
    // Gives back what HelperLoop added when it started the job; a helper held at the limit may now
    // go on.
    m_aheadBytes -= job->m_size;
  }
  m_wake.notify_one();
  return job;
}

void FileCheckAhead::HelperLoop() {
  const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(CHECK_READ_PIECE);
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(m_lock);
      // The limit is tested before the next job's size is added, so a file larger than the whole
      // limit still gets started. With a limit of 512 MiB and 500 MiB started, a 2 GiB file begins
      // and the helpers then pause until enough is taken.
      m_wake.wait(lock,
                  [this] { return m_stop || (!m_waiting.empty() && m_aheadBytes < m_aheadLimit); });
      if (m_stop)
        return;
      job = std::move(m_waiting.front());
      // Leaving the queue and being counted happen under one lock, so Take finds a job either
      // waiting or counted, never in between.
      m_waiting.pop_front();
      m_aheadBytes += job->m_size;
    }
    job->Run(m_stop, buffer.get());
    // Codes a helper's files left behind belong to no one.
    foundation::ErrorCodeStack::Clear();
  }
}

void FileCheckAhead::Job::Run(const std::atomic<bool>& stop, uint8_t* buffer) {
  if (m_kind == Kind::ARCPACK)
    RunArcPack(stop, buffer);
  else
    RunListed(stop, buffer);
}

void FileCheckAhead::Job::RunArcPack(const std::atomic<bool>& stop, uint8_t* buffer) {
  ArcPackHashTask task(m_path, m_prefixLength);
  task.LendReadBuffer(buffer);
  ArcPackStep step;
  // The step that returns false is recorded too, as it carries the final result code. No step
  // follows it, so a wait for a later one would not end.
  do {
    step.more = task.Run();
    step.bytesDone = task.GetBytesDone();
    step.resultCode = task.GetResultCode();
    step.failingName = task.GetName();
    {
      std::lock_guard lock(m_lock);
      m_steps.push_back(step);
    }
    m_changed.notify_all();
  } while (step.more && !stop);
}

void FileCheckAhead::Job::RunListed(const std::atomic<bool>& stop, uint8_t* buffer) {
  foundation::Win32File file;
  uint64_t size = 0;
  // A file that cannot be opened or has changed size ends the record at once, which wakes a waiter
  // to fall back on its own reading.
  const bool sized = file.Open(m_path, "rb", 0) && file.GetSize(&size) && size == m_size;
  {
    std::lock_guard lock(m_lock);
    m_listed.sized = sized;
    m_listed.ended = !sized;
  }
  m_changed.notify_all();
  if (!sized)
    return;
  foundation::Sha1Context sha;
  sha.Reset();
  uint64_t read = 0;
  bool whole = true;
  while (read < m_size && whole && !stop) {
    const auto piece = static_cast<uint32_t>(std::min<uint64_t>(m_size - read, CHECK_READ_PIECE));
    uint64_t got = 0;
    // A short piece is neither hashed nor counted, so wholeBytes stays at the end of the last
    // whole piece.
    whole = file.Read(buffer, piece, &got) && got == piece;
    if (whole) {
      sha.Input(buffer, piece);
      read += piece;
    }
    {
      std::lock_guard lock(m_lock);
      m_listed.wholeBytes = read;
      m_listed.ended = !whole;
    }
    m_changed.notify_all();
  }
  {
    std::lock_guard lock(m_lock);
    // The digest is written under the same lock that sets ended, so a waiter that sees the whole
    // file read also sees its digest.
    if (read == m_size)
      sha.Result(m_listed.digest);
    m_listed.ended = true;
  }
  m_changed.notify_all();
}

ArcPackStep FileCheckAhead::Job::WaitForStep(size_t step) {
  std::unique_lock lock(m_lock);
  m_changed.wait(lock, [&] { return m_steps.size() > step; });
  return m_steps[step];
}

ListedFileRecord FileCheckAhead::Job::WaitForBytes(uint64_t bytes) {
  std::unique_lock lock(m_lock);
  // A wait for the full size holds out for ended, because the digest comes only then. For 600000
  // bytes, a wait for 524288 returns after the first piece, while a wait for 600000 returns once
  // the digest is stored.
  m_changed.wait(
      lock, [&] { return m_listed.ended || (m_listed.wholeBytes >= bytes && bytes < m_size); });
  return m_listed;
}

}  // namespace orvyn::patch
