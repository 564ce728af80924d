#pragma once
// The plain bytes of game-file adds decoded on helper threads ahead of the walk, while the
// applier writes what comes before them. A helper reads the content from the patch file itself
// (opened once a walk) and decodes it as the add would; the add takes the result only when the
// helper read exactly the bytes the walk read, with the same platform, and decoded them whole.
// Everything else (content that does not decode, that is too large to keep, that no helper got to)
// the add decodes itself, so what reaches the game files and every failure stay those of the walk
// alone.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/files/win32_file.h"
#include "foundation/text/utf8_string.h"
#include "platform/core/large_buffer.h"

namespace orvyn::patch {

class ContentDecodeAhead {
 public:
  // Plain bytes held until the add has written them.
  class Plain {
   public:
    const uint8_t* Bytes() const { return m_bytes; }
    uint64_t Length() const { return m_length; }
    ~Plain();
    Plain(const Plain&) = delete;
    Plain& operator=(const Plain&) = delete;

   private:
    friend class ContentDecodeAhead;
    struct Job;
    Plain(ContentDecodeAhead& owner, std::shared_ptr<Job> job);
    ContentDecodeAhead& m_owner;
    std::shared_ptr<Job> m_job;
    const uint8_t* m_bytes = nullptr;
    uint64_t m_length = 0;
  };

  // Bytes of content and plain bytes held ahead at most, together.
  static constexpr uint64_t HELD_BYTES = 8u << 20;

  // Helpers for the processors the process may use besides the walk's own; at most four.
  static unsigned HelpersForProcess();

  explicit ContentDecodeAhead(unsigned helpers);
  ~ContentDecodeAhead();
  ContentDecodeAhead(const ContentDecodeAhead&) = delete;
  ContentDecodeAhead& operator=(const ContentDecodeAhead&) = delete;

  // A walk of this patch file begins: nothing of an earlier one is kept.
  void Begin(const foundation::Utf8String& patchPath);
  // Drops everything and waits until no helper reads the patch file any more.
  void LetGo();
  // The content of an add at this offset of the patch file, to be decoded with the platform id
  // into the plain length its block headers declare; false when there is no room for it now.
  bool Add(uint64_t offset, uint64_t length, uint64_t plainLength, int platformId);
  // The decoded content at the offset, when it was decoded ahead from exactly these bytes with
  // this platform id, whole; null otherwise. Work no helper has started yet is done here; work
  // for earlier offsets is dropped.
  std::unique_ptr<Plain> Take(uint64_t offset, const uint8_t* content, uint64_t length,
                              int platformId);

 private:
  using Job = Plain::Job;

  void HelperLoop(foundation::Win32File& file);
  // Reads the job's content through the helper's file, opened at its first job of a walk.
  void Run(Job& job, const foundation::Utf8String& path, foundation::Win32File& file);
  void Decode(Job& job);
  void Release(const std::shared_ptr<Job>& job);
  void DropAll(std::unique_lock<std::mutex>& lock);
  // Room in the arena, in file order: the offset of `length` free bytes, or false.
  bool Reserve(uint64_t length, uint64_t* start);

  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  std::condition_variable m_changed;
  foundation::Utf8String m_path;
  std::deque<std::shared_ptr<Job>> m_jobs;  // in file order; waiting ones at the back
  size_t m_nextToStart = 0;                 // index in m_jobs of the first job not started
  // One block of memory for everything held ahead, handed out in file order and taken back as the
  // oldest parts are done with: no allocation, and no page faults, per add.
  platform::LargeBuffer m_arena;
  std::deque<std::shared_ptr<Job>> m_held;  // the jobs whose parts of the arena are in use
  unsigned m_running = 0;
  bool m_stop = false;
  // One a helper: the patch file it reads, open from its first job of a walk to LetGo, so a
  // helper opens it once a walk rather than once an add.
  std::vector<std::unique_ptr<foundation::Win32File>> m_files;
  std::vector<std::thread> m_helpers;  // last: started once everything they touch exists
};

}  // namespace orvyn::patch
