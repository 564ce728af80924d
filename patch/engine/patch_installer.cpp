#include "patch/engine/patch_installer.h"

#include "foundation/errors/error_code_stack.h"
#include "foundation/threads/thread_registry.h"
#include "patch/engine/engine_codes.h"
#include "patch/engine/zipatch_applier.h"

namespace orvyn::patch {

namespace ecs = foundation::ErrorCodeStack;

PatchInstaller::PatchInstaller() : WorkerThread(false, "PatchInstaller", 0) {}

PatchInstaller::~PatchInstaller() {
  Stop();
}

bool PatchInstaller::Start(const PatchInstallRequest& request) {
  int32_t state = m_installState.load();
  if (state != INSTALL_IDLE && state != INSTALL_FINISHED) {
    ecs::Push(ERR_INSTALL_BUSY);
    return false;
  }
  m_request = request;
  m_installState.store(INSTALL_BUSY);
  m_progressLock.EnterExclusive();
  m_bytesDone = 0;
  m_bytesTotal = 0;
  m_progressLock.LeaveExclusive();
  // A cancel meant for the previous install must not stop this one; one asked for from here on
  // is seen by the walk.
  m_cancel.reserved.store(0);
  m_cancel.cancelWord.store(0);
  ecs::Clear();
  m_errors.clear();
  m_detail[0] = 0;
  if (!Restart()) {
    // Nothing runs: the installer must not look busy forever.
    m_installState.store(INSTALL_IDLE);
    ecs::Push(ERR_INSTALL_FAILED);
    return false;
  }
  return true;
}

bool PatchInstaller::IsBusy() const {
  int32_t state = m_installState.load();
  return state != INSTALL_IDLE && state != INSTALL_FINISHED;
}

int32_t PatchInstaller::RequestCancel() {
  int32_t expected = 0;
  m_cancel.cancelWord.compare_exchange_strong(expected, 1);
  return expected;
}

void PatchInstaller::GetProgress(uint64_t* done, uint64_t* total) {
  m_progressLock.EnterShared();
  *done = m_bytesDone;
  *total = m_bytesTotal;
  m_progressLock.LeaveShared();
}

int PatchInstaller::OnProgress(const ProgressPair& pair) {
  m_progressLock.EnterExclusive();
  m_bytesDone = pair.done;
  m_bytesTotal = pair.total;
  m_progressLock.LeaveExclusive();
  return 0;
}

bool PatchInstaller::Init() {
  // The install runs on the first processor only.
  foundation::ThreadRegistry::SetCurrentThreadIdealProcessor(0);
  foundation::ThreadRegistry::SetCurrentThreadAffinityMask(1);
  return true;
}

int32_t PatchInstaller::Step() {
  bool ok;
  {
    ZiPatchApplier applier(m_request.patchPath, m_request.targetFolder);
    applier.SetDataFileOption(m_request.dataFileOption);
    applier.SetDownloadFolder(m_request.downloadFolder);
    applier.SetReplaceFilesWhole(m_request.replaceFilesWhole);
    applier.Reader().OnProgress = [this](const ProgressPair& pair) { return OnProgress(pair); };
    applier.SetWriteBehind(true);
    ok = applier.Apply(0, &m_cancel);
  }
  if (!ok && ecs::IsEmpty()) {
    // A cancel asked for but not yet seen when the walk failed counts as the cancel; any other
    // failure without a code of its own still has to read as a failure.
    int32_t expected = 1;
    if (!m_cancel.cancelWord.compare_exchange_strong(expected, 2) && expected != 2) {
      ecs::Push(ERR_INSTALL_FAILED);
    }
  }
  return 1;
}

void PatchInstaller::Exit() {
  m_errors.clear();
  ecs::CopyToList(m_errors);
  ecs::CopyMessage(m_detail, sizeof m_detail);
  m_installState.store(INSTALL_FINISHED);
}

bool PatchInstaller::TakeResult() {
  if (m_cancel.cancelWord.load() == 2) {
    ecs::Clear();
    return false;
  }
  if (!m_errors.empty()) {
    ecs::ReplaceWithList(m_errors);
    ecs::SetMessageIfActive(m_detail);
    return false;
  }
  return true;
}

}  // namespace orvyn::patch
