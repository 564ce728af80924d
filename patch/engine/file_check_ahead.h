#pragma once
// The file check's reading and hashing done ahead on helper threads, in the order the check will
// need it, so a check uses every processor its thread may run on. The check still takes its steps
// one by one and in its own order: a step waits for the helpers' result of exactly its own work,
// so its outcome, the progress it reports and the first failure it stops at are those of the
// check done alone. Whatever the helpers were not given, or did not get to, the check does itself.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/text/utf8_string.h"

namespace orvyn::patch {

using foundation::Utf8String;

// One step of an ArcPack file's task as a helper ran it.
struct ArcPackStep {
  bool more = false;  // what the step returned: call again
  uint64_t bytesDone = 0;
  int32_t resultCode = 0;
  Utf8String failingName;
};

// One listed file read whole on a helper, in the pieces the check reads it in.
struct ListedFileRecord {
  // Opened and as long as its entry says; otherwise the check reads the file itself.
  bool sized = false;
  // Bytes read in whole pieces so far, up to the first piece that fell short.
  uint64_t wholeBytes = 0;
  bool ended = false;
  uint8_t digest[20] = {};
};

class FileCheckAhead {
 public:
  class Job;

  // The helpers the calling thread's processors allow: none on a single processor, where reading
  // ahead would only take turns with the check.
  static unsigned HelpersForCallingThread();

  explicit FileCheckAhead(unsigned helpers);
  // Stops the helpers after the piece each is reading.
  ~FileCheckAhead();
  FileCheckAhead(const FileCheckAhead&) = delete;
  FileCheckAhead& operator=(const FileCheckAhead&) = delete;

  // Work in the order the check reaches it.
  void AddArcPackFile(const Utf8String& fullPath, int32_t prefixLength, uint64_t size);
  void AddListedFile(const Utf8String& path, uint64_t size);

  // The job for the file once a helper has started it; null when it was never added, was taken
  // already or no helper got to it (it is then dropped: the caller does the work itself).
  std::shared_ptr<Job> TakeArcPackFile(const Utf8String& fullPath);
  std::shared_ptr<Job> TakeListedFile(const Utf8String& path, uint64_t size);

  class Job {
   public:
    enum class Kind { ARCPACK, LISTED };
    Job(Kind kind, Utf8String path, int32_t prefixLength, uint64_t size)
        : m_kind(kind), m_path(std::move(path)), m_prefixLength(prefixLength), m_size(size) {}

    // Blocks until the helper has run the task's step (0 = the first).
    ArcPackStep WaitForStep(size_t step);
    // Blocks until the bytes up to `bytes` were read whole or a piece fell short; the same for the
    // whole file when `bytes` is its size, digest included.
    ListedFileRecord WaitForBytes(uint64_t bytes);

   private:
    friend class FileCheckAhead;
    // `buffer`: the helper's own, of CHECK_READ_PIECE bytes, kept from job to job.
    void Run(const std::atomic<bool>& stop, uint8_t* buffer);
    void RunArcPack(const std::atomic<bool>& stop, uint8_t* buffer);
    void RunListed(const std::atomic<bool>& stop, uint8_t* buffer);

    const Kind m_kind;
    const Utf8String m_path;
    const int32_t m_prefixLength;
    const uint64_t m_size;  // of the file, as the check found it
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<ArcPackStep> m_steps;
    ListedFileRecord m_listed;
  };

 private:
  std::shared_ptr<Job> Take(Job::Kind kind, const Utf8String& path);
  void Add(std::shared_ptr<Job> job);
  void HelperLoop();

  using Key = std::pair<Job::Kind, Utf8String>;
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<std::shared_ptr<Job>> m_waiting;
  std::map<Key, std::shared_ptr<Job>> m_byFile;
  // Bytes of the jobs started but not yet taken: the helpers stay this far ahead of the check at
  // most. Counted in bytes, so that small files cost the others no room, and wide enough that
  // the other helpers go on while one is held up on a large file.
  uint64_t m_aheadLimit;
  uint64_t m_aheadBytes = 0;
  std::atomic<bool> m_stop{false};
  std::vector<std::thread> m_helpers;  // last: started once everything they touch exists
};

}  // namespace orvyn::patch
