/*
 * Decodes queued content on helper threads into one shared arena and hands the result to the
 * thread that later asks for the same offset. Add reserves space and queues a job, a helper or
 * Take itself fills it, and the returned Plain keeps the space until it is destroyed. m_lock
 * guards both queues, the job states and the counters; reading and decoding run without it. m_jobs
 * holds work not yet taken, m_held the arena parts still in use, in the order they were reserved.
 * Begin has to come before the first Add, as it sets the path the helpers open.
 */
#include "patch/engine/content_decode_ahead.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/win32_file.h"
#include "patch/engine/game_file_content.h"
#include "platform/threads/thread_calls.h"

namespace orvyn::patch {

struct ContentDecodeAhead::Plain::Job {
  enum class State { WAITING, RUNNING, DONE };
  uint64_t offset = 0;
  uint64_t length = 0;
  int platformId = -1;
  State state = State::WAITING;
  // Set when a running job is no longer wanted. Its helper still writes to the arena, so the space
  // is given back by that helper once it finishes.
  bool dropped = false;
  bool ok = false;
  uint64_t plainLength = 0;
  // The job's part of the arena: the content read, then its plain bytes.
  uint64_t start = 0;
  uint8_t* input = nullptr;
  bool released = false;
};

ContentDecodeAhead::Plain::Plain(ContentDecodeAhead& owner, std::shared_ptr<Job> job)
    : m_owner(owner), m_job(std::move(job)) {
  m_bytes = m_job->input + m_job->length;
  m_length = m_job->plainLength;
}

// Takes the owner's lock, so a Plain must not be destroyed while that lock is held, nor outlive
// the owner.
ContentDecodeAhead::Plain::~Plain() {
  std::lock_guard lock(m_owner.m_lock);
  m_owner.Release(m_job);
}

unsigned ContentDecodeAhead::HelpersForProcess() {
  uint64_t process = 0;
  uint64_t system = 0;
  if (!platform::GetProcessAffinityMask(&process, &system))
    return 0;
  const int processors = std::popcount(process);
  // One processor gives no helpers, four give three, and six or more give four. With none, Add
  // refuses and the caller decodes everything.
  return static_cast<unsigned>(std::clamp(processors - 1, 0, 4));
}

ContentDecodeAhead::ContentDecodeAhead(unsigned helpers)
    : m_arena(helpers > 0 ? platform::AllocateLargeBuffer(HELD_BYTES) : platform::LargeBuffer()) {
  if (!m_arena)
    return;
  for (unsigned i = 0; i < helpers; ++i)
    m_files.push_back(std::make_unique<foundation::Win32File>());
  // Started only after m_files is complete: a helper indexes that vector at once, and growing it
  // meanwhile would be a race.
  for (unsigned i = 0; i < helpers; ++i)
    m_helpers.emplace_back([this, i] { HelperLoop(*m_files[i]); });
}

ContentDecodeAhead::~ContentDecodeAhead() {
  {
    std::unique_lock lock(m_lock);
    // Set under the lock so that no helper can test the flag, miss the change and then sleep
    // through the notification.
    m_stop = true;
    DropAll(lock);
  }
  m_wake.notify_all();
  for (std::thread& helper : m_helpers)
    helper.join();
}

void ContentDecodeAhead::Begin(const foundation::Utf8String& patchPath) {
  // Takes the lock itself, so it has to run before the lock below. With the files closed, the next
  // job of each helper opens the new path.
  LetGo();
  std::lock_guard lock(m_lock);
  m_path = patchPath;
}

void ContentDecodeAhead::LetGo() {
  std::unique_lock lock(m_lock);
  DropAll(lock);
  // The emptied queue gives helpers nothing new to start, so only jobs already running are waited
  // for.
  m_changed.wait(lock, [this] { return m_running == 0; });
  // No helper runs: none reads its file now, and the next walk's opens it again.
  for (const std::unique_ptr<foundation::Win32File>& file : m_files)
    file->Close();
}

void ContentDecodeAhead::DropAll(std::unique_lock<std::mutex>&) {
  for (const std::shared_ptr<Job>& job : m_jobs) {
    if (job->state == Job::State::RUNNING)
      job->dropped = true;
    else
      Release(job);
  }
  m_jobs.clear();
  m_nextToStart = 0;
}

bool ContentDecodeAhead::Reserve(uint64_t length, uint64_t* start) {
  if (m_held.empty()) {
    *start = 0;
    return length <= HELD_BYTES;
  }
  const uint64_t oldest = m_held.front()->start;
  // The newest job's content and plain bytes end here; a part is never split across the arena's
  // end.
  const uint64_t end = m_held.back()->start + m_held.back()->length + m_held.back()->plainLength;
  if (end > oldest) {
    // In use: [oldest, end). Room after it, else from the arena's start up to the oldest.
    if (HELD_BYTES - end >= length) {
      *start = end;
      return true;
    }
    *start = 0;
    return length <= oldest;
  }
  // In use: [oldest, arena end) and [0, end); full when they meet.
  *start = end;
  return oldest - end >= length;
}

bool ContentDecodeAhead::Add(uint64_t offset, uint64_t length, uint64_t plainLength,
                             int platformId) {
  auto job = std::make_shared<Job>();
  job->offset = offset;
  job->length = length;
  job->plainLength = plainLength;
  job->platformId = platformId;
  {
    std::lock_guard lock(m_lock);
    if (m_helpers.empty() || !Reserve(length + plainLength, &job->start))
      return false;
    job->input = m_arena.get() + job->start;
    // Queued in both lists under the lock that made the reservation, so m_held stays in arena
    // order, which Reserve relies on.
    m_held.push_back(job);
    m_jobs.push_back(std::move(job));
  }
  m_wake.notify_one();
  return true;
}

std::unique_ptr<ContentDecodeAhead::Plain> ContentDecodeAhead::Take(uint64_t offset,
                                                                    const uint8_t* content,
                                                                    uint64_t length,
                                                                    int platformId) {
  std::shared_ptr<Job> job;
  bool started = false;
  {
    std::unique_lock lock(m_lock);
    while (!m_jobs.empty() && m_jobs.front()->offset <= offset) {
      std::shared_ptr<Job> front = std::move(m_jobs.front());
      m_jobs.pop_front();
      // The front job was started exactly when m_nextToStart is above 0. Popping it shifts the
      // indexes, so the count moves down with it.
      started = m_nextToStart > 0;
      if (started)
        --m_nextToStart;
      if (front->offset == offset) {
        job = std::move(front);
        break;
      }
      if (front->state == Job::State::RUNNING)
        front->dropped = true;
      else
        Release(front);
    }
    if (!job)
      return nullptr;
    if (started)
      m_changed.wait(lock, [&] { return job->state == Job::State::DONE; });
  }
  // No helper has got to it: the work is the same here, on the bytes the walk read.
  if (!started) {
    // Already out of m_jobs, the job can't be picked up by a helper, so it is filled here without
    // the lock. The smaller length keeps the copy inside the job's input part.
    std::memcpy(job->input, content, std::min(length, job->length));
    if (length == job->length)
      Decode(*job);
  }
  // Made before the comparison so that a mismatch still gives the arena space back, through the
  // destructor.
  auto plain = std::unique_ptr<Plain>(new Plain(*this, job));
  const bool same = job->ok && job->length == length && job->platformId == platformId &&
                    std::memcmp(job->input, content, length) == 0;
  return same ? std::move(plain) : nullptr;
}

// With the lock held.
void ContentDecodeAhead::Release(const std::shared_ptr<Job>& job) {
  job->released = true;
  // Space returns only from the oldest end: if the second of three parts is released first, it
  // stays in m_held until the first is released too.
  while (!m_held.empty() && m_held.front()->released)
    m_held.pop_front();
}

void ContentDecodeAhead::HelperLoop(foundation::Win32File& file) {
  platform::SpreadCurrentThreadOverProcess();
  std::unique_lock lock(m_lock);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stop || m_nextToStart < m_jobs.size(); });
    if (m_stop)
      return;
    // The job stays in m_jobs while it runs, so Take can find it and wait for it.
    std::shared_ptr<Job> job = m_jobs[m_nextToStart++];
    job->state = Job::State::RUNNING;
    ++m_running;
    // The path only for the helper's first job of the walk.
    const foundation::Utf8String path = file.IsOpen() ? foundation::Utf8String() : m_path;
    lock.unlock();
    Run(*job, path, file);
    // A failure here is not the walk's: the add does the work again and reports its own errors.
    foundation::ErrorCodeStack::Clear();
    lock.lock();
    job->state = Job::State::DONE;
    --m_running;
    if (job->dropped)
      Release(job);
    // Wakes both kinds of waiter: Take, for one job, and LetGo, for the running count to reach 0.
    m_changed.notify_all();
  }
}

void ContentDecodeAhead::Run(Job& job, const foundation::Utf8String& path,
                             foundation::Win32File& file) {
  uint64_t got = 0;
  if ((!file.IsOpen() && !file.Open(path, "rb", 0)) ||
      !file.ReadAt(job.input, static_cast<uint32_t>(job.length), &got, job.offset) ||
      got != job.length) {
    // Closing makes the helper's next job open the file afresh; this job keeps ok false, so Take
    // returns null for it.
    file.Close();
    return;
  }
  Decode(job);
}

void ContentDecodeAhead::Decode(Job& job) {
  uint64_t plainLength = 0;
  job.ok =
      MeasureContent(job.input, job.length, job.platformId, &plainLength) &&
      plainLength == job.plainLength &&
      DecodeContent(job.input, job.length, job.platformId, job.input + job.length, plainLength);
}

}  // namespace orvyn::patch
