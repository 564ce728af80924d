#pragma once
// The thread that installs one patch file, with progress, cancel and the install's error codes
// carried between threads.

#include <atomic>
#include <cstdint>

#include "foundation/errors/error_code_list.h"
#include "foundation/sync/sync_object.h"
#include "foundation/text/utf8_string.h"
#include "foundation/threads/worker_thread.h"
#include "patch/engine/zipatch_reader.h"

namespace orvyn::patch {

using foundation::Utf8String;

struct PatchInstallRequest {
  Utf8String patchPath;
  Utf8String targetFolder;
  int32_t dataFileOption = 0;
  // The folder downloads land in: a patch there that is not a patch file at all is deleted so
  // that it is fetched again. Empty: never delete for a wrong magic.
  Utf8String downloadFolder;
  // Every file the patch adds replaces its target whole (ZiPatchApplier::SetReplaceFilesWhole).
  bool replaceFilesWhole = false;
};

enum PatchInstallState : int32_t {
  INSTALL_IDLE = 0,
  INSTALL_BUSY = 1,
  INSTALL_FINISHED = 2,
};

class PatchInstaller : public foundation::WorkerThread {
 public:
  PatchInstaller();
  ~PatchInstaller() override;

  // Called from one controlling thread.
  bool Start(const PatchInstallRequest& request);
  bool IsBusy() const;
  bool TakeResult();
  int32_t RequestCancel();
  void GetProgress(uint64_t* done, uint64_t* total);
  int32_t GetInstallState() const { return m_installState.load(); }

 protected:
  bool Init() override;
  int32_t Step() override;
  void Exit() override;

 private:
  int OnProgress(const ProgressPair& pair);

  PatchInstallRequest m_request;
  foundation::SyncObject m_progressLock;
  uint64_t m_bytesDone = 0;
  uint64_t m_bytesTotal = 0;
  CancelRecord m_cancel;
  std::atomic<int32_t> m_installState{INSTALL_IDLE};
  foundation::ErrorCodeList m_errors;
  char m_detail[1024] = {};
};

}  // namespace orvyn::patch
