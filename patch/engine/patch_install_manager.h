/*
 * Splits the installer into a front and a worker. PatchInstallManager holds the callback slots and
 * the size sums and forwards the control calls; PatchInstallImpl owns the thread, the list's state
 * and the errors. A caller sets the slots, calls Start, may poll progress, pause or cancel, and
 * asks TakeResult once the state is LIST_FINISHED. The slots are called on the worker thread, so
 * they should not be changed during a run and must guard what they share with the caller.
 */
#pragma once
// Installs an ordered list of patch files on one worker thread, with size-weighted progress,
// pause and resume, cancel, and a callback after each file.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "foundation/errors/error_code_list.h"
#include "foundation/text/utf8_string.h"
#include "foundation/threads/worker_thread.h"
#include "patch/engine/zipatch_reader.h"

namespace orvyn::patch {

using foundation::Utf8String;

class ZiPatchApplier;
class PatchInstallManager;

struct PatchInstallFile {
  Utf8String path;
  // Taken from the caller as it is: it sets the entry's share of the progress and its byte offset.
  uint64_t size = 0;
  // Handed to the callbacks with the entry; the installer does not read them.
  std::string text;
  Utf8String extra;
};

// Start moves idle to started, Step moves started to running, Pause switches between running and
// paused, and the worker sets finished. The next Start brings a finished list back to idle.
enum ListInstallState : int32_t {
  LIST_IDLE = 0,
  LIST_STARTED = 1,
  LIST_RUNNING = 2,
  LIST_PAUSED = 3,
  LIST_FINISHED = 4,
};

// Kept apart from the list state so that a paused list can be cancelled too. Cancel turns running
// into cancel requested, and StopCheck turns that into cancelled.
enum ListRunWord : int32_t {
  RUN_IDLE = 0,
  RUN_RUNNING = 1,
  RUN_CANCEL_REQUESTED = 3,
  RUN_CANCELLED = 4,
};

inline constexpr int32_t PATCH_TYPE_ZIPATCH = 0;
// Recognised but not installed: Step refuses it with a code of its own, unlike an unknown type,
// which gets the general failure.
inline constexpr int32_t PATCH_TYPE_RTPATCH = 1;

class PatchInstallImpl : public foundation::WorkerThread {
 public:
  explicit PatchInstallImpl(PatchInstallManager& owner);
  ~PatchInstallImpl() override;

  bool Start(const Utf8String& label, const std::vector<PatchInstallFile>& entries,
             int32_t patchType, const Utf8String& targetFolder, bool runAsynchronously);
  // Without noWait this waits for the worker to end, so it must not be called that way from a
  // callback, which runs on that worker.
  bool Cancel(bool noWait);
  bool Pause(bool pause);
  bool IsRunning() const { return m_runWord.load() == RUN_RUNNING; }
  int32_t GetState() const { return m_state.load(); }
  bool IsBusy() const;
  bool IsPaused() const { return m_state.load() == LIST_PAUSED; }
  bool TakeResult(bool* success);
  void GetProgress(int32_t* state, uint64_t* index, float* overall, float* file) const;
  void GetByteProgress(int32_t* state, uint64_t* index, uint64_t* done, uint64_t* total) const;
  const std::vector<float>& Weights() const { return m_weights; }

  // The slots this worker binds on the applier of the current file (also reachable for tests).
  bool StopCheck();
  bool OnFileHeader(int32_t itemCount);
  bool OnItemValue(uint64_t value);
  void OnItemEvent(const Utf8String& name, bool closed);

  void RequestStop() override;

 protected:
  bool Init() override;
  int32_t Step() override;
  void Exit() override;

 private:
  // GetState in this class gives the list's state and hides the base's, so the thread's own state
  // needs the qualified name.
  bool StopAsked() const { return WorkerThread::GetState() == foundation::THREAD_STOP_REQUESTED; }
  bool MoveState(int32_t from, int32_t to);
  // Waits until the state can move from -> to (or a stop is asked for); true when it moved.
  bool WaitToMove(int32_t from, int32_t to);
  int32_t Fail();
  int32_t Finish();

  PatchInstallManager& m_owner;
  // Made anew for each entry and reset after it, so no applier outlives its patch file.
  std::unique_ptr<ZiPatchApplier> m_applier;
  std::atomic<int32_t> m_state{LIST_IDLE};
  std::atomic<int32_t> m_runWord{RUN_IDLE};
  // The state a resume goes back to.
  std::atomic<int32_t> m_resumeState{LIST_RUNNING};
  // Held by MoveState and by the waits on m_changed.
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;

  Utf8String m_label;
  std::vector<PatchInstallFile> m_entries;
  int32_t m_patchType = 0;
  Utf8String m_targetFolder;
  // One per entry, adding up to about 1 unless all sizes are zero.
  std::vector<float> m_weights;
  // Read by the controlling thread while the worker writes them.
  std::atomic<float> m_overallPercent{0};
  std::atomic<uint64_t> m_currentIndex{0};
  int32_t m_itemCount = 0;
  int32_t m_itemsDone = 0;
  std::atomic<float> m_filePercent{0};
  // Names opened and not yet closed. Cleared by Start but not between entries, so an item can be
  // opened by one patch and closed by a later one.
  std::set<Utf8String> m_openItems;
  // Written by the worker before LIST_FINISHED and read after it; empty means success.
  foundation::ErrorCodeList m_errors;
  // Guards the two byte counts below; mutable because the const GetByteProgress locks it.
  mutable std::mutex m_byteLock;
  uint64_t m_bytesDone = 0;
  uint64_t m_bytesTotal = 0;
};

class PatchInstallManager {
 public:
  using FileHeaderCallback = std::function<void(const Utf8String& label, const PatchInstallFile&,
                                                uint64_t index, int32_t itemCount)>;
  using ItemValueCallback = std::function<void(const Utf8String& label, const PatchInstallFile&,
                                               uint64_t index, uint64_t value)>;
  using FileDoneCallback = std::function<bool(const Utf8String& label, const PatchInstallFile&,
                                              uint64_t index, bool success)>;

  PatchInstallManager();
  ~PatchInstallManager();
  PatchInstallManager(const PatchInstallManager&) = delete;
  PatchInstallManager& operator=(const PatchInstallManager&) = delete;

  bool Start(const Utf8String& label, const std::vector<PatchInstallFile>& entries,
             int32_t patchType, const Utf8String& targetFolder, bool runAsynchronously);
  bool Cancel(bool noWait) { return m_impl->Cancel(noWait); }
  bool Pause(bool pause) { return m_impl->Pause(pause); }
  bool IsRunning() const { return m_impl->IsRunning(); }
  int32_t GetState() const { return m_impl->GetState(); }
  bool IsBusy() const { return m_impl->IsBusy(); }
  bool IsPaused() const { return m_impl->IsPaused(); }
  bool TakeResult(bool* success) { return m_impl->TakeResult(success); }
  void GetProgress(int32_t* state, uint64_t* index, float* overall, float* file) const {
    m_impl->GetProgress(state, index, overall, file);
  }
  void GetByteProgress(int32_t* state, uint64_t* index, uint64_t* done, uint64_t* total) const;

  uint64_t TotalSize() const { return m_totalSize; }
  // The index is not checked. It may equal the number of entries, which gives the total size.
  uint64_t StartOffset(size_t index) const { return m_startOffsets[index]; }
  PatchInstallImpl& Impl() { return *m_impl; }

  FileHeaderCallback OnFileHeader;
  ItemValueCallback OnItemValue;
  FileDoneCallback OnFileDone;

 private:
  std::unique_ptr<PatchInstallImpl> m_impl;
  uint64_t m_totalSize = 0;
  // Holds one element more than the list: element i is where entry i begins, and the last is the
  // total.
  std::vector<uint64_t> m_startOffsets{0};
};

}  // namespace orvyn::patch
