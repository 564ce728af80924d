/*
 * Declares the two classes that BootMain hands to the boot thread in place of the abstract patch
 * client and system. One forwards to the process-wide patch client, the other to files and
 * processes. The second also links the thread with the window, through two atomics owned by the
 * caller.
 */
#pragma once
// The boot thread's seams over the real patch client, files and process starts.
#include <sys/types.h>

#include <atomic>

#include "boot/core/boot_thread.h"
#include "platform/process/process.h"

namespace orvyn::boot {

// Has no data of its own: the state is the patch client's and shared by the process, so a second
// object would act on the same check and download.
class ProcessBootPatchClient final : public BootPatchClient {
 public:
  bool Init(const BootPatchSettings& settings) override;
  void SetBootVersionCheckPort(int32_t port) override;
  int32_t CheckBootVersion(bool& upToDate, bool timeQuery) override;
  std::vector<patch::PatchListEntry> BootPatchList() override;
  int32_t StartBootPatchDownload(const patch::PatchListEntry& entry) override;
  int32_t PollBootPatchDownload() override;
  void GetBootPatchProgress(uint64_t* done, uint64_t* total) override;
  std::string BootPatchLocalPath() override;
  void RequestCancel() override;
};

class PlatformBootSystem final : public BootSystem {
 public:
  // The started updater's process id goes to `updaterProcess`, for the boot window's door; the
  // window sets `updaterWindowUp` when that updater's hello came.
  PlatformBootSystem(std::atomic<pid_t>& updaterProcess, const std::atomic<bool>& updaterWindowUp)
      : m_updaterProcess(updaterProcess), m_updaterWindowUp(updaterWindowUp) {}

  bool QueryAvailableSpace(const std::u16string& folder, uint64_t& available,
                           std::string& mountPoint) override;
  void CreateDirectoryTree(const std::string& folder) override;
  bool IsFile(const std::string& path) override;
  bool CopyFile(const std::string& source, const std::string& destination) override;
  bool SameContents(const std::string& first, const std::string& second) override;
  bool WriteListFile(const std::string& path, const std::string& bytes) override;
  int StartUpdater(const std::string& verb, const std::string& file, const std::string& parameters,
                   platform::PromptOwner owner) override;
  // Reports on the process that the last successful StartUpdater stored.
  StartedUpdater PollStartedUpdater() override;
  int StartLauncher(const std::vector<std::string>& argv) override;
  std::optional<std::tm> LocalTime() override;
  std::optional<int> SystemMajorVersion() override;

 private:
  // Both atomics are held by reference and must outlive this object. The id is written here; the
  // window flag is only read.
  std::atomic<pid_t>& m_updaterProcess;
  const std::atomic<bool>& m_updaterWindowUp;
  // Replaced by each successful StartUpdater; a failed start leaves the earlier process in place.
  platform::Process m_updater;
};

}  // namespace orvyn::boot
