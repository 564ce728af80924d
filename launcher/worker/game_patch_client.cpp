/*
 * Passes each operation of the worker's patch-client interface straight to patch::PatchClient,
 * which is called by name and not through an object. The class therefore holds no data, and two
 * instances would drive the same client and see each other's settings. Results and codes come back
 * unchanged, so the meanings listed at the interface have to hold for the patch client itself.
 * Downloads and file checks are started by one call and then followed by repeated polls or steps
 * from the caller; nothing here loops or waits on its own.
 */
#include "launcher/worker/game_patch_client.h"

#include "patch/engine_client/patch_client_install.h"

namespace orvyn::launcher {

void ProcessGamePatchClient::SetGameSchemeHttp(int32_t flag) {
  patch::PatchClient::SetGameSchemeHttp(flag);
}
void ProcessGamePatchClient::SetGameVersionCheckPort(int32_t port) {
  patch::PatchClient::SetGameVersionCheckPort(port);
}
void ProcessGamePatchClient::SetTokenPort(int32_t port) {
  patch::PatchClient::SetTokenPort(port);
}
void ProcessGamePatchClient::SetClientMode(int32_t mode) {
  patch::PatchClient::SetClientMode(mode);
}
void ProcessGamePatchClient::SetSessionId(const foundation::Utf8String& sessionId) {
  patch::PatchClient::SetSessionId(sessionId);
}
foundation::Utf8String ProcessGamePatchClient::GetSessionId() {
  return patch::PatchClient::GetSessionId();
}
bool ProcessGamePatchClient::Init(int32_t fieldCount, const patch::PatchClientSettings& settings,
                                  int32_t expansionCount,
                                  const char (*expansionVersions)[patch::EXPANSION_VERSION_SLOT]) {
  return patch::PatchClient::Init(fieldCount, settings, expansionCount, expansionVersions);
}
int32_t ProcessGamePatchClient::CheckGameVersion(bool& upToDate, const char* bootVersion,
                                                 int32_t expansionCount) {
  // The zeros and null pointers fill parameters that the worker's interface does not offer. The
  // caller picks only the boot version and the expansion count, and upToDate is handed on by
  // reference.
  return patch::PatchClient::CheckVersion(upToDate, 0, 0, nullptr, bootVersion, nullptr,
                                          expansionCount);
}
const patch::VersionCheckResult& ProcessGamePatchClient::GameVersionCheckResult() {
  return patch::PatchClient::GetGameVersionCheck().result;
}
// The worker tells success by the number alone (1 started, 2 not), so a changed code in the patch
// client would alter its decisions without any compile error here.
int32_t ProcessGamePatchClient::StartPatchDownload(const patch::PatchListEntry& entry) {
  return patch::PatchClient::StartPatchDownload(entry);
}
int32_t ProcessGamePatchClient::PollPatchDownload() {
  return patch::PatchClient::PollPatchDownload();
}
bool ProcessGamePatchClient::PatchFileExists() {
  return patch::PatchClient::PatchFileExists();
}
const patch::PatchDownloadQuery& ProcessGamePatchClient::GetPatchDownload() {
  return patch::PatchClient::GetPatchDownload();
}
void ProcessGamePatchClient::RequestCancel() {
  patch::PatchClient::RequestCancel();
}
int32_t ProcessGamePatchClient::StartFileCheck(int32_t highestExpansion) {
  return patch::PatchClient::StartFileCheck(highestExpansion);
}
bool ProcessGamePatchClient::StepFileCheck() {
  return patch::PatchClient::StepFileCheck();
}
void ProcessGamePatchClient::GetFileCheckProgress(uint64_t* done, uint64_t* total) {
  patch::PatchClient::GetFileCheckProgress(done, total);
}
int32_t ProcessGamePatchClient::GetFileCheckErrorCode() {
  return patch::PatchClient::GetFileCheckErrorCode();
}
foundation::Utf8String ProcessGamePatchClient::GetFileCheckErrorFile() {
  return patch::PatchClient::GetFileCheckErrorFile();
}

}  // namespace orvyn::launcher
