/*
 * Walks a list of patches on a worker thread, with one ZiPatchApplier per entry. Start copies the
 * request and restarts the thread; Init works out the weights and claims m_runWord, Step applies
 * the entries in order, and Exit closes the list if Step has not. m_state says where the list
 * stands and m_runWord carries a cancel to the worker, which sees it in StopCheck. Failure codes
 * are copied to m_errors before the state becomes LIST_FINISHED, where the controlling thread
 * picks them up.
 */
#include "patch/engine/patch_install_manager.h"

#include "foundation/errors/error_code_stack.h"
#include "foundation/threads/thread_registry.h"
#include "patch/engine/engine_codes.h"
#include "patch/engine/zipatch_applier.h"

namespace orvyn::patch {

namespace ecs = foundation::ErrorCodeStack;

PatchInstallImpl::PatchInstallImpl(PatchInstallManager& owner)
    : WorkerThread(false, "PatchInstallImpl", 0), m_owner(owner) {}

PatchInstallImpl::~PatchInstallImpl() {
  // The worker uses this object's members, so it has to end before they are destroyed.
  Stop();
}

bool PatchInstallImpl::MoveState(int32_t from, int32_t to) {
  // The state is atomic, yet it changes under the mutex: otherwise a waiter could test its
  // condition, miss the change and then sleep through the notify.
  std::lock_guard<std::mutex> lock(m_mutex);
  int32_t expected = from;
  bool moved = m_state.compare_exchange_strong(expected, to);
  if (moved)
    m_changed.notify_all();
  return moved;
}

bool PatchInstallImpl::WaitToMove(int32_t from, int32_t to) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [&] { return m_state.load() == from || StopAsked(); });
  int32_t expected = from;
  // After a stop request the wait ends in any state, so the exchange decides: it fails, and false
  // is returned, unless the state is from.
  bool moved = m_state.compare_exchange_strong(expected, to);
  if (moved)
    m_changed.notify_all();
  return moved;
}

void PatchInstallImpl::RequestStop() {
  // The base call comes first: a woken wait tests StopAsked and would go back to sleep if the stop
  // were not yet set.
  WorkerThread::RequestStop();
  // Wake the waits so they see the worker's stop state.
  std::lock_guard<std::mutex> lock(m_mutex);
  m_changed.notify_all();
}

bool PatchInstallImpl::IsBusy() const {
  int32_t state = m_state.load();
  return state != LIST_IDLE && state != LIST_FINISHED;
}

bool PatchInstallImpl::Start(const Utf8String& label, const std::vector<PatchInstallFile>& entries,
                             int32_t patchType, const Utf8String& targetFolder,
                             bool runAsynchronously) {
  if (m_state.load() == LIST_FINISHED) {
    m_state.store(LIST_IDLE);
    Join();
  }
  // Just an idle list can be claimed, so a second Start during a run is refused before it touches
  // the fields the worker reads.
  if (!MoveState(LIST_IDLE, LIST_STARTED)) {
    ecs::ClearAndPush(ERR_INSTALL_BUSY);
    return false;
  }
  m_label = label;
  m_entries = entries;
  m_patchType = patchType;
  m_targetFolder = targetFolder;
  m_openItems.clear();
  // A run that reaches its end leaves RUN_RUNNING here, which Init refuses, so the word goes back
  // to idle before the restart.
  m_runWord.store(RUN_IDLE);
  m_errors.clear();
  m_overallPercent = 0;
  m_currentIndex = 0;
  if (!Restart()) {
    // Nothing runs: the list must not look started forever.
    MoveState(LIST_STARTED, LIST_IDLE);
    return false;
  }
  if (runAsynchronously)
    return true;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] {
      int32_t state = m_state.load();
      return state == LIST_IDLE || state == LIST_FINISHED;
    });
  }
  // m_errors has no lock of its own; the join makes sure the worker is done with it.
  Join();
  if (!m_errors.empty()) {
    ecs::ReplaceWithList(m_errors);
    return false;
  }
  return true;
}

bool PatchInstallImpl::Init() {
  foundation::ThreadRegistry::SetCurrentThreadIdealProcessor(0);
  foundation::ThreadRegistry::SetCurrentThreadAffinityMask(1);
  double sum = 0;
  for (const PatchInstallFile& entry : m_entries)
    sum += static_cast<double>(entry.size);
  m_weights.clear();
  for (const PatchInstallFile& entry : m_entries) {
    // Sizes 100 and 300 give weights 0.25 and 0.75. When all sizes are zero the weights are 0,
    // which avoids a division by zero and leaves the overall percentage at 0.
    m_weights.push_back(sum > 0 ? static_cast<float>(static_cast<double>(entry.size) / sum) : 0.f);
  }
  int32_t word = m_runWord.load();
  // The exchange succeeds only if the word still holds the value just read, so a change in between
  // also refuses the run.
  if ((word != RUN_IDLE && word != RUN_CANCELLED) ||
      !m_runWord.compare_exchange_strong(word, RUN_RUNNING)) {
    ecs::ClearAndPush(ERR_INSTALL_FAILED);
    // Exit does not run after a refused Init: finish here so nobody waits for the list.
    ecs::CopyToList(m_errors);
    MoveState(m_state.load(), LIST_FINISHED);
    return false;
  }
  return true;
}

bool PatchInstallImpl::StopCheck() {
  {
    // Runs on the worker from inside the applier's walk, so a pause takes effect at the next check
    // and holds the worker here until a resume or a stop.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_state.load() != LIST_PAUSED || StopAsked(); });
  }
  int32_t expected = RUN_CANCEL_REQUESTED;
  // A request is answered once: the word moves on to RUN_CANCELLED and a later check gives false
  // unless the thread is asked to stop. The applier has to act on the first true.
  if (m_runWord.compare_exchange_strong(expected, RUN_CANCELLED) || StopAsked()) {
    ecs::ClearAndPush(ERR_INSTALL_CANCELLED);
    return true;
  }
  return false;
}

bool PatchInstallImpl::OnFileHeader(int32_t itemCount) {
  m_itemCount = itemCount;
  if (m_owner.OnFileHeader) {
    m_owner.OnFileHeader(m_label, m_entries[m_currentIndex], m_currentIndex, itemCount);
  }
  return true;
}

bool PatchInstallImpl::OnItemValue(uint64_t value) {
  if (m_owner.OnItemValue) {
    m_owner.OnItemValue(m_label, m_entries[m_currentIndex], m_currentIndex, value);
  }
  return true;
}

void PatchInstallImpl::OnItemEvent(const Utf8String& name, bool closed) {
  // Opening and closing events both count as one step towards m_itemCount.
  ++m_itemsDone;
  m_filePercent = m_itemCount > 0
                      ? static_cast<float>(m_itemsDone) / static_cast<float>(m_itemCount) * 100.f
                      : 0.f;
  float before = 0;
  for (uint64_t i = 0; i < m_currentIndex && i < m_weights.size(); ++i) {
    before += m_weights[i] * 100.f;
  }
  float weight = m_currentIndex < m_weights.size() ? m_weights[m_currentIndex] : 0.f;
  // With weights 0.25 and 0.75, event 5 of 10 in the second file gives 50 for the file and 50 *
  // 0.75 + 25 = 62.5 overall.
  m_overallPercent = m_filePercent.load() * weight + before;
  if (closed) {
    m_openItems.erase(name);
  } else {
    m_openItems.insert(name);
  }
}

int32_t PatchInstallImpl::Fail() {
  m_applier.reset();
  m_errors.clear();
  // TakeResult judges the run by m_errors alone, so the codes are copied before the state says
  // finished.
  ecs::CopyToList(m_errors);
  MoveState(m_state.load(), LIST_FINISHED);
  return 1;
}

int32_t PatchInstallImpl::Finish() {
  // A paused list finishes once it is resumed.
  if (!WaitToMove(LIST_RUNNING, LIST_FINISHED))
    return Fail();
  return 1;
}

int32_t PatchInstallImpl::Step() {
  if (!WaitToMove(LIST_STARTED, LIST_RUNNING))
    return Fail();
  // An empty list finishes at once, whatever its patch type; this also keeps size() - 1 after the
  // loop from wrapping round.
  if (m_entries.empty())
    return Finish();
  for (m_currentIndex = 0; m_currentIndex < m_entries.size(); m_currentIndex.fetch_add(1)) {
    m_itemCount = 0;
    m_itemsDone = 0;
    m_filePercent = 0;
    if (m_patchType == PATCH_TYPE_RTPATCH) {
      ecs::ClearAndPush(ERR_INSTALL_RTPATCH);
      return Fail();
    }
    if (m_patchType != PATCH_TYPE_ZIPATCH) {
      ecs::ClearAndPush(ERR_INSTALL_FAILED);
      return Fail();
    }
    const PatchInstallFile& entry = m_entries[m_currentIndex];
    m_applier = std::make_unique<ZiPatchApplier>(entry.path, m_targetFolder);
    m_applier->Reader().OnProgress = [this](const ProgressPair& pair) {
      // Both numbers change under one lock, so a reader never pairs the done count of one report
      // with the total of another.
      std::lock_guard<std::mutex> lock(m_byteLock);
      m_bytesDone = pair.done;
      m_bytesTotal = pair.total;
      return 0;
    };
    m_applier->SetWriteBehind(true);
    m_applier->OnFileHeader = [this](uint32_t count, CancelRecord*) {
      return OnFileHeader(static_cast<int32_t>(count));
    };
    m_applier->StopCheck = [this](CancelRecord*) { return StopCheck(); };
    m_applier->OnItemValue = [this](uint64_t value, CancelRecord*) { return OnItemValue(value); };
    m_applier->OnItemEvent = [this](const Utf8String& name, bool closed) {
      OnItemEvent(name, closed);
    };
    // No cancel record is passed: a cancel reaches the applier through the StopCheck slot bound
    // above.
    bool applied = m_applier->Apply(0, nullptr);
    bool success = applied;
    // An item left open is reported to OnFileDone as no success, but it does not end the list by
    // itself before the last entry, because a later patch may close it.
    if (applied && !m_openItems.empty()) {
      ecs::ClearAndPush(ERR_INSTALL_OPEN_ITEMS);
      success = false;
    }
    // Called after a failed apply too, before the failure is handled; an unset slot counts as go
    // on.
    bool goOn = !m_owner.OnFileDone || m_owner.OnFileDone(m_label, entry, m_currentIndex, success);
    if (!goOn) {
      // A code already on the stack is kept, as it tells more than this general one.
      if (ecs::IsEmpty())
        ecs::Push(ERR_INSTALL_FILE_DONE_REFUSED);
      return Fail();
    }
    if (!applied) {
      if (ecs::IsEmpty())
        ecs::Push(ERR_INSTALL_FAILED);
      return Fail();
    }
    if (!m_openItems.empty() && m_currentIndex + 1 == m_entries.size()) {
      ecs::ClearAndPush(ERR_INSTALL_OPEN_ITEMS);
      return Fail();
    }
    m_applier.reset();
  }
  // The loop leaves the index one past the end; after 3 entries it goes from 3 back to 2, so
  // progress readers see the last entry.
  m_currentIndex = m_entries.size() - 1;
  return Finish();
}

void PatchInstallImpl::Exit() {
  m_applier.reset();
  // Fail or Finish has closed the list, and TakeResult may already be reading m_errors, so it must
  // not be written again.
  if (m_state.load() == LIST_FINISHED)
    return;
  if (ecs::IsEmpty())
    ecs::Push(ERR_INSTALL_FAILED);
  m_errors.clear();
  ecs::CopyToList(m_errors);
  MoveState(m_state.load(), LIST_FINISHED);
}

bool PatchInstallImpl::Cancel(bool noWait) {
  int32_t expected = RUN_RUNNING;
  // Works only between Init's claim of the word and the first cancel; a list not yet claimed or
  // already cancelled gives false.
  if (!m_runWord.compare_exchange_strong(expected, RUN_CANCEL_REQUESTED))
    return false;
  if (noWait)
    return true;
  // A paused worker sleeps in StopCheck and would keep the join waiting, so it is resumed to see
  // the request. With noWait a paused list stays paused until Pause(false).
  MoveState(LIST_PAUSED, m_resumeState);
  Join();
  return true;
}

bool PatchInstallImpl::Pause(bool pause) {
  if (pause) {
    // Pausing a list that is not running changes nothing and still returns true; resuming returns
    // whether the list was paused.
    if (MoveState(LIST_RUNNING, LIST_PAUSED))
      m_resumeState = LIST_RUNNING;
    return true;
  }
  return MoveState(LIST_PAUSED, m_resumeState);
}

bool PatchInstallImpl::TakeResult(bool* success) {
  // The return value tells whether the list is over, *success how it ended. Nothing is consumed,
  // so the result can be asked for again until the next Start.
  int32_t state = m_state.load();
  if (state == LIST_IDLE) {
    ecs::ClearAndPush(ERR_INSTALL_NOT_STARTED);
    return false;
  }
  if (state != LIST_FINISHED) {
    ecs::ClearAndPush(ERR_INSTALL_BUSY);
    return false;
  }
  *success = m_errors.empty();
  if (!m_errors.empty())
    ecs::ReplaceWithList(m_errors);
  return true;
}

void PatchInstallImpl::GetProgress(int32_t* state, uint64_t* index, float* overall,
                                   float* file) const {
  int32_t s = m_state.load();
  *state = s;
  *index = m_currentIndex;
  // The overall figure stays readable after the end, while the file figure drops to 0 once the
  // list is finished.
  bool started = s == LIST_RUNNING || s == LIST_PAUSED || s == LIST_FINISHED;
  *overall = started ? m_overallPercent.load() : 0.f;
  *file = (s == LIST_RUNNING || (s == LIST_PAUSED && m_resumeState == LIST_RUNNING))
              ? m_filePercent.load()
              : 0.f;
}

void PatchInstallImpl::GetByteProgress(int32_t* state, uint64_t* index, uint64_t* done,
                                       uint64_t* total) const {
  *state = m_state.load();
  *index = m_currentIndex;
  std::lock_guard<std::mutex> lock(m_byteLock);
  *done = m_bytesDone;
  *total = m_bytesTotal;
}

PatchInstallManager::PatchInstallManager()
    : OnFileHeader([](const Utf8String&, const PatchInstallFile&, uint64_t, int32_t) {}),
      OnItemValue([](const Utf8String&, const PatchInstallFile&, uint64_t, uint64_t) {}),
      OnFileDone([](const Utf8String&, const PatchInstallFile&, uint64_t, bool) { return true; }),
      m_impl(std::make_unique<PatchInstallImpl>(*this)) {}

PatchInstallManager::~PatchInstallManager() {
  // The worker calls the slots of this manager, so it is stopped while they still exist.
  m_impl->Stop();
  m_impl.reset();
}

bool PatchInstallManager::Start(const Utf8String& label,
                                const std::vector<PatchInstallFile>& entries, int32_t patchType,
                                const Utf8String& targetFolder, bool runAsynchronously) {
  m_startOffsets.assign(1, 0);
  m_totalSize = 0;
  for (const PatchInstallFile& entry : entries) {
    m_totalSize += entry.size;
    // Sizes 100 and 300 give the offsets 0, 100, 400 and a total of 400.
    m_startOffsets.push_back(m_totalSize);
  }
  return m_impl->Start(label, entries, patchType, targetFolder, runAsynchronously);
}

void PatchInstallManager::GetByteProgress(int32_t* state, uint64_t* index, uint64_t* done,
                                          uint64_t* total) const {
  m_impl->GetByteProgress(state, index, done, total);
  // Turns one file's count into the list's: 50 bytes into the second of those files reads as 150
  // of 400.
  if (*index < m_startOffsets.size())
    *done += m_startOffsets[*index];
  *total = m_totalSize;
}

}  // namespace orvyn::patch
