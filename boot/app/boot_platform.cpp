/*
 * Carries the boot thread's requests to the real patch client, file functions and process starts.
 * Most methods only convert strings and forward. The patch client methods work on state kept
 * inside the patch client, so a check or download is started by one call and its result read by a
 * later one. The updater's start is the exception: its process is kept in the object so that later
 * polls can ask after it.
 */
#include "boot/app/boot_platform.h"

#include "foundation/files/disk_space.h"
#include "foundation/files/file_util.h"
#include "foundation/files/safe_file_write.h"
#include "patch/client/patch_client.h"
#include "platform/process/process.h"
#include "platform/process/shell_execute.h"
#include "platform/system/system_version.h"
#include "suite/starttoken/start_token.h"

namespace orvyn::boot {
namespace {

namespace pc = patch::PatchClient;

// Tests against the room left above b, which cannot overflow itself. With b = 5, any a above the
// maximum less 5 gives the maximum instead of wrapping round to a small number.
uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
  return a > ~0ull - b ? ~0ull : a + b;
}

}  // namespace

bool ProcessBootPatchClient::Init(const BootPatchSettings& settings) {
  patch::PatchClientSettings fields;
  // The position carries the meaning: setting i becomes field i, and the count goes along with the
  // fields.
  for (size_t i = 0; i < settings.size(); ++i)
    fields.fields[i] = settings[i].c_str();
  return pc::Init(static_cast<int32_t>(settings.size()), fields, 0, nullptr);
}

void ProcessBootPatchClient::SetBootVersionCheckPort(int32_t port) {
  pc::SetBootVersionCheckPort(port);
}

int32_t ProcessBootPatchClient::CheckBootVersion(bool& upToDate, bool timeQuery) {
  return pc::CheckVersion(upToDate, timeQuery ? 1 : 0, 0, nullptr, nullptr, nullptr, 0);
}

// Returns a copy of the list held in the stored check result, so it is meaningful after
// CheckBootVersion.
std::vector<patch::PatchListEntry> ProcessBootPatchClient::BootPatchList() {
  return pc::GetBootVersionCheck().result.patchList;
}

int32_t ProcessBootPatchClient::StartBootPatchDownload(const patch::PatchListEntry& entry) {
  return pc::StartBootPatchDownload(entry);
}

int32_t ProcessBootPatchClient::PollBootPatchDownload() {
  return pc::PollBootPatchDownload();
}

void ProcessBootPatchClient::GetBootPatchProgress(uint64_t* done, uint64_t* total) {
  // Both figures include the part kept from an earlier download. With a resume offset of 300, 50
  // bytes received and a content length of 700, this gives 350 of 1000. A content length of 0
  // gives a total of 0, even when there is a resume offset.
  const patch::PatchDownloadProgress& progress = pc::GetBootPatchDownload().progress;
  *done = SaturatingAdd(progress.resumeOffset, progress.bytesReceived);
  *total = progress.contentLength == 0
               ? 0
               : SaturatingAdd(progress.resumeOffset, progress.contentLength);
}

std::string ProcessBootPatchClient::BootPatchLocalPath() {
  return pc::GetBootPatchDownload().result.localFilePath.CStr();
}

void ProcessBootPatchClient::RequestCancel() {
  pc::RequestCancel();
}

bool PlatformBootSystem::QueryAvailableSpace(const std::u16string& folder, uint64_t& available,
                                             std::string& mountPoint) {
  // On failure the caller's two outputs are left untouched.
  foundation::DiskSpace space;
  if (!space.QueryNearest(folder))
    return false;
  available = space.m_available;
  mountPoint = space.m_mountPoint;
  return true;
}

void PlatformBootSystem::CreateDirectoryTree(const std::string& folder) {
  foundation::FileUtil::CreateDirectoryTree(foundation::Utf8String(folder.c_str()));
}

bool PlatformBootSystem::IsFile(const std::string& path) {
  return foundation::FileUtil::IsFile(foundation::Utf8String(path.c_str()));
}

bool PlatformBootSystem::CopyFile(const std::string& source, const std::string& destination) {
  return foundation::FileUtil::Copy(foundation::Utf8String(source.c_str()),
                                    foundation::Utf8String(destination.c_str()));
}

bool PlatformBootSystem::SameContents(const std::string& first, const std::string& second) {
  return foundation::FileUtil::SameContents(foundation::Utf8String(first.c_str()),
                                            foundation::Utf8String(second.c_str()));
}

bool PlatformBootSystem::WriteListFile(const std::string& path, const std::string& bytes) {
  return foundation::WriteFileReplacing(foundation::Utf8String(path.c_str()), bytes.data(),
                                        bytes.size());
}

int PlatformBootSystem::StartUpdater(const std::string& verb, const std::string& file,
                                     const std::string& parameters, platform::PromptOwner owner) {
  platform::ProcessStart start = platform::ShellExecute(verb, file, parameters, {}, owner);
  // A failed start that carries no error code returns 2, so that failure cannot be taken for the 0
  // of success.
  if (!start.Started())
    return start.error != 0 ? start.error : 2;
  // The id is read before the process object is moved from. Storing it also lets the boot window
  // know which updater was started.
  m_updaterProcess.store(start.process.Id());
  m_updater = std::move(start.process);
  return 0;
}

StartedUpdater PlatformBootSystem::PollStartedUpdater() {
  // The window's signal is looked at first, so an updater that showed its window and has since
  // ended still counts as WINDOW_UP. With neither a signal nor an exit code, the default state is
  // returned.
  if (m_updaterWindowUp.load())
    return {StartedUpdater::WINDOW_UP, 0};
  if (const std::optional<int> exitCode = m_updater.Wait(0))
    return {StartedUpdater::ENDED, *exitCode};
  return {};
}

int PlatformBootSystem::StartLauncher(const std::vector<std::string>& argv) {
  // Unlike the updater, the launcher's process object is dropped on return, since nothing here
  // asks after it again.
  platform::ProcessStart start = platform::StartProcess(argv);
  return start.Started() ? 0 : (start.error != 0 ? start.error : 2);
}

std::optional<std::tm> PlatformBootSystem::LocalTime() {
  return suite::LocalTimeNow();
}

std::optional<int> PlatformBootSystem::SystemMajorVersion() {
  return platform::ReadSystemMajorVersion();
}

}  // namespace orvyn::boot
