#pragma once
// The patch client's install and file-check operations: the two install threads and the file
// check driver, kept in the client's state block through its extension hook.

#include <cstdint>
#include <memory>

#include "foundation/errors/error_code_list.h"
#include "foundation/text/utf8_string.h"
#include "patch/client/patch_client_state.h"
#include "patch/engine/file_list_store.h"
#include "patch/engine/patch_installer.h"

namespace orvyn::patch {

// What the engine keeps in the client's state block.
class PatchEngineExtension : public PatchClientExtension {
 public:
  void OnInit(PatchClientState& state) override;
  void OnShutdown(PatchClientState& state) override;

  PatchInstaller bootInstaller;
  PatchInstaller gameInstaller;
  std::unique_ptr<FileListStore> fileCheck;
};

inline constexpr int32_t INSTALL_RESULT_STARTED = 1;
inline constexpr int32_t INSTALL_RESULT_FAILED = 2;
inline constexpr int32_t INSTALL_RESULT_RUNNING = 3;
inline constexpr int32_t INSTALL_RESULT_DONE = 4;
inline constexpr int32_t INSTALL_RESULT_CANCELLED = 5;

namespace PatchClient {

// Puts the engine's part into the state block (done by every operation below when missing).
PatchEngineExtension& AttachEngine();

// 1 started, 2 refused (the installer's code on the calling thread's stack).
int32_t StartBootInstall(const Utf8String& patchPath);
int32_t StartGameInstall(const Utf8String& patchPath);
// 3 running, 4 done, 5 cancelled, 2 failed (the install's codes and detail on the caller's stack).
int32_t PollBootInstall();
int32_t PollGameInstall();
// Any thread.
void RequestInstallCancel();
// Forgets a cancel that no install took (one asked for after its install had ended), so the next
// install is not cancelled by it.
void ClearInstallCancel();
void GetInstallProgress(uint64_t* done, uint64_t* total);

// The calling thread's held codes, newest first.
std::unique_ptr<foundation::ErrorCodeList> CopyErrorCodes();
// The calling thread's detail text, as a copy.
Utf8String GetErrorDetail();

int32_t StartFileCheck(int32_t highestExpansion);
bool StepFileCheck();
void GetFileCheckProgress(uint64_t* done, uint64_t* total);
int32_t GetFileCheckErrorCode();
Utf8String GetFileCheckErrorFile();

int32_t ExpansionOfPath(const char* path);
bool FileCheckFilter(const char* path);

}  // namespace PatchClient
}  // namespace orvyn::patch
