#pragma once
// BootThread: the boot program's worker ("ORVYNThread") and its state machine. It checks the boot
// programs' version; when a boot patch is announced it downloads the first one with a live display,
// lists it and starts a copy of the updater to install it; otherwise it starts the launcher with
// its start token. Every outcome ends with WM_CLOSE to the boot window.
//
// The thread reaches the outside only through its seams (the patch client, the window thread, the
// system, the texts), so tests run it without a network, a display or real time.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "boot/core/boot_patch_settings.h"
#include "boot/core/download_progress.h"
#include "foundation/threads/worker_thread.h"
#include "patch/client/patch_records.h"
#include "platform/core/clock.h"
#include "platform/process/shell_execute.h"
#include "sheets/macro/message_argument.h"

namespace orvyn::boot {

enum BootState : int32_t {
  BOOT_CHECK = 1,
  BOOT_START_UPDATER = 3,
  BOOT_START_LAUNCHER = 4,
  BOOT_DONE = 5,
  BOOT_FAILED = 6,
};

// The patch client's boot operations (results: checks 1 done, 2 failed, 5 not started; downloads
// 1 started, 2 not; polls 3 running, 5 finished, 6 cancelled, 2 failed).
class BootPatchClient {
 public:
  virtual ~BootPatchClient() = default;
  virtual bool Init(const BootPatchSettings& settings) = 0;
  virtual void SetBootVersionCheckPort(int32_t port) = 0;
  virtual int32_t CheckBootVersion(bool& upToDate, bool timeQuery) = 0;
  virtual std::vector<patch::PatchListEntry> BootPatchList() = 0;
  virtual int32_t StartBootPatchDownload(const patch::PatchListEntry& entry) = 0;
  virtual int32_t PollBootPatchDownload() = 0;
  virtual void GetBootPatchProgress(uint64_t* done, uint64_t* total) = 0;
  virtual std::string BootPatchLocalPath() = 0;
  // Any thread.
  virtual void RequestCancel() = 0;
};

// The five lines of the boot window.
enum class BootLabel { Status, Title, File, Time, Size };

// The thread's ways to the window thread.
class BootThreadHost {
 public:
  virtual ~BootThreadHost() = default;
  // An error box (caption 405, owned by the boot window, OK) listing the calling thread's codes;
  // waits until the window thread has shown it.
  virtual int RequestErrorBox(int32_t textId, const sheets::MessageArgumentList* arguments,
                              const std::string& detail) = 0;
  // Waits until the window thread has turned to the progress page.
  virtual void ShowProgressPage() = 0;
  // Stored under a lock; the window paints it on its timer.
  virtual void SetLabelText(BootLabel label, const std::u16string& text) = 0;
  virtual void SetProgress(int32_t position) = 0;
  virtual void PostClose() = 0;
  // A BootupMessage row with its arguments, as the labels show it (2,048 characters at most).
  virtual std::u16string FormatMessage(int32_t messageId,
                                       const sheets::MessageArgumentList* arguments) = 0;
};

// How the updater that the boot thread started is doing.
struct StartedUpdater {
  enum State { STARTING, WINDOW_UP, ENDED };
  State state = STARTING;
  // Once ended: its exit code, 128 + the signal's number when a signal ended it.
  int exitCode = 0;
};

// The thread's ways to the system.
class BootSystem {
 public:
  virtual ~BootSystem() = default;
  // Free bytes the user may use on the volume that holds (or, not made yet, would hold) the
  // folder, and where that volume is mounted; false when it cannot be read.
  virtual bool QueryAvailableSpace(const std::u16string& folder, uint64_t& available,
                                   std::string& mountPoint) = 0;
  virtual void CreateDirectoryTree(const std::string& folder) = 0;
  virtual bool IsFile(const std::string& path) = 0;
  // Leaves the system's reason on the calling thread's error stack when it fails.
  virtual bool CopyFile(const std::string& source, const std::string& destination) = 0;
  // Whether both files can be read and hold the same bytes.
  virtual bool SameContents(const std::string& first, const std::string& second) = 0;
  // The whole list file, replaced in one piece; false when it cannot be written now.
  virtual bool WriteListFile(const std::string& path, const std::string& bytes) = 0;
  // The shell start of the updater copy, the system's elevation prompt owned by the owner; 0
  // when it started, else a Windows error number.
  virtual int StartUpdater(const std::string& verb, const std::string& file,
                           const std::string& parameters, platform::PromptOwner owner) = 0;
  // The updater of the last start: its window is up once its hello reached the boot window.
  virtual StartedUpdater PollStartedUpdater() = 0;
  // 0 when the launcher started, else a Windows error number.
  virtual int StartLauncher(const std::vector<std::string>& argv) = 0;
  virtual std::optional<std::tm> LocalTime() = 0;
  // The major number of the system's version; nothing when it cannot be read.
  virtual std::optional<int> SystemMajorVersion() = 0;
};

struct BootThreadConfig {
  BootPatchInputs patchInputs;  // everything but the boot version check's override
  std::u16string userPath;
  std::u16string bootProgramPath;
  std::u16string updaterPath;
  std::u16string launcherPath;
  std::string bootVersion;
  uint32_t bootWindow = 0;
  // Boot configuration: 1 sends the check without the time query.
  uint32_t versionCheckMode = 0;
  // Developer switches (never loaded: their defaults).
  bool skipVersionCheck = false;
  int32_t versionCheckPortOverride = 0;
  uint32_t fakeUserAgent = 0;
  bool wrapperPresent = false;
};

struct BootThreadSeams {
  BootPatchClient& patchClient;
  BootThreadHost& host;
  BootSystem& system;
  const platform::Clock& clock;
  platform::Sleeper& sleeper;
};

class BootThread : public foundation::WorkerThread {
 public:
  static constexpr const char* OBJECT_NAME = "ORVYNThread_Brix";
  static constexpr const char* THREAD_NAME = "ORVYNThread";
  // Nothing starts earlier than this after the object was made, so the window is seen.
  static constexpr uint32_t MINIMUM_SHOWN_MS = 1000;
  static constexpr uint32_t START_RETEST_MS = 10;
  static constexpr uint32_t POLL_WAIT_MS = 33;
  static constexpr uint32_t RETRY_WAIT_MS = 1000;
  static constexpr int FILE_ATTEMPTS = 12;
  // How long the boot window waits for the started updater's window, and how often it looks.
  static constexpr uint32_t UPDATER_WINDOW_WAIT_MS = 30000;
  static constexpr uint32_t UPDATER_POLL_MS = 20;
  // What an updater that showed its own start-up box returns; its exit code is what the system
  // makes of that (platform::ExitCodeOfReturn).
  static constexpr int UPDATER_OWN_FAILURE_RETURN = -1;

  BootThread(BootThreadConfig config, BootThreadSeams seams);
  ~BootThread() override;

  bool Start();
  // The UI thread's cancel: the download stops at its next poll, a pending start is skipped.
  void Cancel();
  // The window is gone: whatever the thread does next ends it.
  void MarkDone() { m_state.store(BOOT_DONE); }
  void SetPaused(bool paused) { m_paused.store(paused); }
  int32_t GetBootState() const { return m_state.load(); }
  bool IsCancelled() const { return m_cancelled.load(); }

  void Run() override;

  int32_t CheckAndDownload();
  int32_t StartUpdater();
  int32_t StartLauncher();
  bool IsMacWrapper() const;
  // The last speed of the download display (for tests).
  const DownloadSpeedWindow& SpeedWindow() const { return m_speed; }

 private:
  int32_t Fail(int32_t code, const sheets::MessageArgumentList* arguments = nullptr,
               const std::string& detail = std::string());
  void ShowDownloadSample(uint64_t done, uint64_t total);
  void SetLabel(BootLabel label, int32_t messageId,
                const sheets::MessageArgumentList* arguments = nullptr);
  void WaitUntilShownLongEnough();
  int32_t WaitForUpdaterWindow();

  BootThreadConfig m_config;
  BootThreadSeams m_seams;
  std::atomic<int32_t> m_state{BOOT_CHECK};
  std::atomic<bool> m_paused{false};
  std::atomic<bool> m_cancelled{false};
  const uint32_t m_creationTime;
  DownloadSpeedWindow m_speed;
  std::string m_patchPath;
};

}  // namespace orvyn::boot
