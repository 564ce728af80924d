#pragma once
// Writes into the game's files made on threads of their own while the walk goes on reading and
// decoding what follows them. Nothing but the writes moves to those threads: whoever hands them
// over waits for them (Wait) before any other change to the disk, so the files see the same
// changes as when each write is made in place.
//
// Writes into open files are made one after another, each once every write handed over before it
// is made. Small new files are made whole (created, written, closed) two at a time, ahead of
// the writes before them: a plain loop spends nearly all its time in the system's calls, and two
// threads making files get through far more of them. Whoever hands a file over makes sure no
// write still to be made touches the same path.
//
// The first write that fails, in the order handed over, stops the writing: those handed over after
// it are dropped, files made ahead of it are deleted again, and Wait gives the failure with what
// the walk had reached when that write was handed over, so the walk can end as the write's own
// command would have ended had it been made in place. A file made ahead was created new, so
// deleting it leaves the folder as in place; a file that is there already is opened and cut only
// in its turn, once every write before it is made.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "foundation/errors/error_code_list.h"
#include "foundation/files/win32_file.h"
#include "foundation/text/utf8_string.h"
#include "patch/engine/game_file_opener.h"
#include "platform/core/large_buffer.h"

namespace orvyn::patch {

class WriteBehind {
 public:
  // What the walk had reached when a write was handed over, and how its command fails.
  struct Step {
    foundation::ErrorCodeList codes;  // the walk's error stack and detail text then
    std::string message;
    uint64_t bytesRead = 0;  // the patch bytes read and the bytes cleared then
    uint64_t clearedBytes = 0;
    char letter = 0;              // the command that wrote
    int code = 0;                 // what its slot pushes when the write fails
    foundation::Utf8String path;  // the detail text it sets then, when not empty
  };
  struct Failure {
    Step step;
    // The walk's stack and detail text as the failed write left them, made on the writer's
    // thread from those of the step.
    foundation::ErrorCodeList codes;
    std::string message;
  };

  // Writes into open files handed over and not yet made, at most.
  static constexpr uint64_t HELD_WRITES = 4;
  // Writes of any kind handed over and not yet made, at most. Once that many are waiting, the one
  // handing over waits until half of them are made: a wake-up for each file made would cost as
  // much as making it.
  static constexpr uint64_t HELD_JOBS = 64;
  // Threads making writes: files made whole two at a time.
  static constexpr unsigned WRITERS = 2;
  // The largest write whose bytes are copied (one without bytes of its own to keep).
  static constexpr uint64_t COPIED_BYTES = 2u << 20;

  WriteBehind();
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Hands over the write of count bytes at the offset of the file, which must stay open until
  // Wait. keep holds the bytes until the write is made; without it they are copied (at most
  // COPIED_BYTES). Waits while HELD_WRITES of them are still to be made.
  void Post(foundation::Win32File& file, const uint8_t* bytes, uint64_t count, uint64_t offset,
            std::shared_ptr<const void> keep, Step step);
  // Hands over the making of the new file at the place (its folder reached by the walk) whole
  // with the count bytes, which keep holds until it is made.
  void PostFile(FilePlace target, const uint8_t* bytes, uint64_t count,
                std::shared_ptr<const void> keep, Step step);
  // Whether a write handed over and not yet made touches the path (a step's path).
  bool Touches(const foundation::Utf8String& path) const;
  // Waits until every write handed over is made or dropped; the first failure, if one.
  const Failure* Wait();
  // Forgets a failure (a new walk begins).
  void Reset();
  // Writes handed over, and those made without a failure before them (any thread may look).
  uint64_t Posted() const;
  uint64_t Made() const;

 private:
  struct Job {
    foundation::Win32File* file = nullptr;  // null: a new file made whole
    FilePlace target;
    const uint8_t* bytes = nullptr;
    uint64_t count = 0;
    uint64_t offset = 0;
    std::shared_ptr<const void> keep;
    Step step;
    size_t pathKey = 0;    // the hash of step.path, looked at first
    bool done = false;     // made, failed or dropped, maybe ahead of the jobs before it
    bool created = false;  // its file was created new, so deleting it undoes the job
  };

  // On a writer's stack while a write runs (no code of ours is this low).
  static constexpr int STACK_MARK = INT32_MIN;
  static constexpr const char* MESSAGE_MARK = "\x01";

  Job& Slot(uint64_t job) { return m_jobs[job % HELD_JOBS]; }
  const Job& Slot(uint64_t job) const { return m_jobs[job % HELD_JOBS]; }
  // Waits until the jobs before the one numbered are finished.
  void WaitForFinished(std::unique_lock<std::mutex>& lock, uint64_t job);
  void Enqueue(std::unique_lock<std::mutex>& lock, size_t pathKey);
  // A write into an open file is taken only in its turn; a new file at once.
  bool NextMayStart() const;
  void WriterLoop();
  // Makes the joined writes from first on (at least one); made counts those made.
  std::optional<Failure> MakeWrites(uint64_t first, uint64_t joined, uint64_t& made);
  // Makes the new file of the job; created says whether it created it. Opening a file that is
  // there waits for the job's turn (lock, not held on entry), and is dropped when a write before
  // it failed.
  std::optional<Failure> MakeFile(uint64_t job, std::unique_lock<std::mutex>& lock, bool& created);
  // The failure of the write that stopped, from the writer's stack after it.
  std::optional<Failure> FailureAfter(const Job& stopped, int code);
  // Under the lock: notes the jobs from first on finished, the one at first + made failing when
  // failure, and lets go of the slots of every job finished in order.
  void Finish(uint64_t first, uint64_t joined, uint64_t made, std::optional<Failure> failure,
              bool created);
  // Under the lock: deletes the files made by jobs finished after the first failure.
  void UndoAfterFailure();

  mutable std::mutex m_lock;
  std::condition_variable m_wake;     // the writers: a job to take
  std::condition_variable m_turn;     // a writer waiting for its job's turn
  std::condition_variable m_changed;  // the one handing over, waiting for m_waitingFor
  Job m_jobs[HELD_JOBS];
  uint64_t m_posted = 0;
  uint64_t m_taken = 0;
  uint64_t m_finished = 0;  // every job before it made or dropped
  uint64_t m_waitingFor = UINT64_MAX;
  // Posted() and Made(), which the walk looks at for every read: no lock taken for them.
  std::atomic<uint64_t> m_postedCount{0};
  std::atomic<uint64_t> m_madeCount{0};
  unsigned m_waitingForTurn = 0;
  // The writes into open files: how many were handed over, and the job each of the last
  // HELD_WRITES was, whose piece of m_copies it used.
  uint64_t m_writesPosted = 0;
  uint64_t m_writeJobs[HELD_WRITES] = {};
  std::optional<Failure> m_failure;
  uint64_t m_failedAt = 0;  // the job that failed
  bool m_stop = false;
  platform::LargeBuffer m_copies;  // HELD_WRITES pieces of COPIED_BYTES
  std::thread m_writers[WRITERS];  // last: started once everything they touch exists
};

}  // namespace orvyn::patch
