#pragma once
// Writes into the game's files made on a thread of their own, in the order they were handed over,
// while the walk goes on reading and decoding what follows them. Nothing but the writes moves to
// that thread: whoever hands them over waits for them (Wait) before any other change to the disk,
// so the files see the same changes in the same order as when each write is made in place.
//
// The first write that fails stops the writing: those handed over after it are dropped, and Wait
// gives the failure with what the walk had reached when that write was handed over, so the walk
// can end as the write's own command would have ended had it been made in place.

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

  // Writes handed over and not yet made, at most.
  static constexpr uint64_t HELD_WRITES = 4;
  // The largest write whose bytes are copied (one without bytes of its own to keep).
  static constexpr uint64_t COPIED_BYTES = 2u << 20;

  WriteBehind();
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Hands over the write of count bytes at the offset of the file, which must stay open until
  // Wait. keep holds the bytes until the write is made; without it they are copied (at most
  // COPIED_BYTES). Waits while HELD_WRITES are still to be made.
  void Post(foundation::Win32File& file, const uint8_t* bytes, uint64_t count, uint64_t offset,
            std::shared_ptr<const void> keep, Step step);
  // Waits until every write handed over is made or dropped; the first failure, if one.
  const Failure* Wait();
  // Forgets a failure (a new walk begins).
  void Reset();
  // Writes handed over, and those made without a failure before them (any thread may look).
  uint64_t Posted() const;
  uint64_t Made() const;

 private:
  struct Job {
    foundation::Win32File* file = nullptr;
    const uint8_t* bytes = nullptr;
    uint64_t count = 0;
    uint64_t offset = 0;
    std::shared_ptr<const void> keep;
    Step step;
  };

  // On the writer's stack while a joined write runs (no code of ours is this low).
  static constexpr int STACK_MARK = INT32_MIN;
  static constexpr const char* MESSAGE_MARK = "\x01";

  void WriterLoop();
  // Makes the joined writes from first on (at least one); made counts those made.
  std::optional<Failure> MakeWrites(uint64_t first, uint64_t joined, uint64_t& made);

  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  std::condition_variable m_changed;
  Job m_jobs[HELD_WRITES];
  uint64_t m_posted = 0;
  uint64_t m_finished = 0;  // made or dropped
  uint64_t m_made = 0;
  std::optional<Failure> m_failure;
  bool m_stop = false;
  platform::LargeBuffer m_copies;  // HELD_WRITES pieces of COPIED_BYTES, one per job slot
  std::thread m_writer;            // last: started once everything it touches exists
};

}  // namespace orvyn::patch
