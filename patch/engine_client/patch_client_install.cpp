/*
 * Runs patch installs and the file check as jobs the caller starts once and then polls, with
 * results returned as plain codes. Every job lives in one extension object, created on first use
 * and owned by the shared client state. That state also carries the folders the jobs work on, the
 * cancel flag and the progress pairs, so a getter returns what the last poll or step stored there.
 * A start must come before its polls, and the folders must be in the state before the start.
 */
#include "patch/engine_client/patch_client_install.h"

#include <cstdio>
#include <cstring>

#include "foundation/errors/error_code_stack.h"
#include "patch/client/patch_client.h"

namespace orvyn::patch {
namespace {

namespace ecs = foundation::ErrorCodeStack;

// Borrowed: the client state's extension slot owns the object. AttachEngine compares this with the
// slot before using it.
PatchEngineExtension* g_engine = nullptr;

int32_t StartInstall(PatchInstaller& installer, const Utf8String& patchPath,
                     bool replaceFilesWhole) {
  PatchClientState& state = GetPatchClientState();
  PatchInstallRequest request;
  request.patchPath = patchPath;
  request.targetFolder = state.targetFolder;
  request.dataFileOption = 0;
  request.downloadFolder = state.downloadFolder;
  request.replaceFilesWhole = replaceFilesWhole;
  if (installer.Start(request))
    return INSTALL_RESULT_STARTED;
  foundation::ErrorBreakHook(nullptr);
  return INSTALL_RESULT_FAILED;
}

int32_t PollInstall(PatchInstaller& installer) {
  PatchClientState& state = GetPatchClientState();
  // Sampled once, ahead of the progress: an install that ends during this poll still counts as
  // running, and the next poll collects its result along with the final pair.
  const bool busy = installer.IsBusy();
  if (busy && state.installCancel.load())
    installer.RequestCancel();
  // Taken once the install is over too: the pair the caller reports last is where the install
  // ended, not wherever the poll before happened to find it.
  installer.GetProgress(&state.installProgressDone, &state.installProgressTotal);
  if (busy)
    return INSTALL_RESULT_RUNNING;
  if (installer.TakeResult())
    return INSTALL_RESULT_DONE;
  // Reached only without a successful result, so an install that finished despite a cancel request
  // counts as done. The exchange clears the flag as it reads it, and any unsuccessful end with the
  // flag set is reported as cancelled.
  if (state.installCancel.exchange(false))
    return INSTALL_RESULT_CANCELLED;
  foundation::ErrorBreakHook(nullptr);
  return INSTALL_RESULT_FAILED;
}

bool Contains(const char* text, const char* needle) {
  return std::strstr(text, needle) != nullptr;
}

}  // namespace

void PatchEngineExtension::OnInit(PatchClientState& state) {
  (void)state;
  fileCheck.reset();
}

void PatchEngineExtension::OnShutdown(PatchClientState& state) {
  (void)state;
  fileCheck.reset();
}

namespace PatchClient {

PatchEngineExtension& AttachEngine() {
  PatchClientState& state = GetPatchClientState();
  // Also true when another extension has taken the slot; a new engine then replaces it.
  if (g_engine == nullptr || state.extension.get() != g_engine) {
    auto engine = std::make_unique<PatchEngineExtension>();
    // Taken before the move, which leaves the local pointer null.
    g_engine = engine.get();
    SetExtension(std::move(engine));
  }
  return *g_engine;
}

// The boot programs are replaced whole: one cut by a stop on the way would leave the suite unable
// to start. The game's files are rewritten in place; a cut one is found and mended by the next
// install and the file check.
int32_t StartBootInstall(const Utf8String& patchPath) {
  return StartInstall(AttachEngine().bootInstaller, patchPath, true);
}

int32_t StartGameInstall(const Utf8String& patchPath) {
  return StartInstall(AttachEngine().gameInstaller, patchPath, false);
}

int32_t PollBootInstall() {
  return PollInstall(AttachEngine().bootInstaller);
}

int32_t PollGameInstall() {
  return PollInstall(AttachEngine().gameInstaller);
}

// Only raises the flag; the next poll that finds an install busy passes it on to that installer.
void RequestInstallCancel() {
  GetPatchClientState().installCancel.store(true);
}

// Starting an install does not clear the flag, so one left set would cancel the next install at
// its first busy poll.
void ClearInstallCancel() {
  GetPatchClientState().installCancel.store(false);
}

void GetInstallProgress(uint64_t* done, uint64_t* total) {
  PatchClientState& state = GetPatchClientState();
  *done = state.installProgressDone;
  *total = state.installProgressTotal;
}

std::unique_ptr<foundation::ErrorCodeList> CopyErrorCodes() {
  auto list = std::make_unique<foundation::ErrorCodeList>();
  ecs::CopyToListNewestFirst(*list);
  return list;
}

Utf8String GetErrorDetail() {
  return ecs::GetMessage();
}

int32_t StartFileCheck(int32_t highestExpansion) {
  PatchEngineExtension& engine = AttachEngine();
  PatchClientState& state = GetPatchClientState();
  engine.fileCheck.reset();
  // Set before the load because the filter reads the limit from the shared state each time it is
  // called.
  state.fileCheckExpansionLimit = highestExpansion;
  engine.fileCheck = std::make_unique<FileListStore>();
  engine.fileCheck->SetFilter([](const char* path) { return FileCheckFilter(path) ? 1 : 0; });
  engine.fileCheck->Load(state.targetFolder);
  return 0;
}

bool StepFileCheck() {
  PatchEngineExtension& engine = AttachEngine();
  if (!engine.fileCheck)
    return false;
  PatchClientState& state = GetPatchClientState();
  uint64_t pair[2] = {0, 0};
  bool more = engine.fileCheck->Step(pair);
  state.fileCheckProgressDone = pair[0];
  state.fileCheckProgressTotal = pair[1];
  return more;
}

void GetFileCheckProgress(uint64_t* done, uint64_t* total) {
  PatchClientState& state = GetPatchClientState();
  *done = state.fileCheckProgressDone;
  *total = state.fileCheckProgressTotal;
}

// 0 also when no check has been started.
int32_t GetFileCheckErrorCode() {
  PatchEngineExtension& engine = AttachEngine();
  return engine.fileCheck ? engine.fileCheck->FailingCode() : 0;
}

Utf8String GetFileCheckErrorFile() {
  PatchEngineExtension& engine = AttachEngine();
  return engine.fileCheck ? engine.fileCheck->FailingName() : Utf8String();
}

// Paths that name no expansion count as 0, and so does a number above 255.
int32_t ExpansionOfPath(const char* path) {
  if (Contains(path, "arcpack/orvyn/") || Contains(path, "movie/orvyn/"))
    return 0;
  bool archive = Contains(path, "arcpack/ex");
  if (!archive && !Contains(path, "movie/ex"))
    return 0;
  const char* prefix = archive ? "arcpack/ex" : "movie/ex";
  for (int n = 0; n <= 255; ++n) {
    char needle[32];
    // The closing slash keeps numbers apart: "movie/ex12/a" does not match "movie/ex1/" at n = 1
    // and yields 12.
    std::snprintf(needle, sizeof needle, "%s%d/", prefix, n);
    if (Contains(path, needle))
      return n;
  }
  return 0;
}

// With a limit of 1, "arcpack/ex2/" paths are left out, while base files, at 0, pass.
bool FileCheckFilter(const char* path) {
  return ExpansionOfPath(path) <= GetPatchClientState().fileCheckExpansionLimit;
}

}  // namespace PatchClient
}  // namespace orvyn::patch
