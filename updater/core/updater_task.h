#pragma once
// UpdaterTask: the updater's worker thread ("ORVYNThread_Brix") and its state machine. In boot
// mode it installs the boot patches of LauncherPatchInstall.list and starts the boot program
// again; in game mode it waits for the caller's commands and installs the patches of
// GamePatchInstall.list, reporting every step to the caller window.
//
// The task reaches the outside only through its seams: the patch client's installs
// (InstallBackend) and the window thread, the caller and the system (UpdaterTaskHost), so tests
// run it without a display, a caller or real time.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/errors/error_code_list.h"
#include "foundation/text/utf8_string.h"
#include "foundation/threads/thread.h"
#include "patch/client/patch_client.h"
#include "platform/core/clock.h"
#include "updater/core/patch_install_lists.h"
#include "updater/core/start_values.h"
#include "updater/link/caller_link_records.h"

namespace orvyn::updater {

enum UpdaterTaskState : int32_t {
  TASK_START = 1,
  TASK_INSTALL_BOOT = 2,
  TASK_INSTALL_GAME = 3,
  TASK_WAIT_COMMAND = 4,
  TASK_START_NEXT_PROGRAM = 5,
  TASK_FINISHED = 6,
  TASK_FAILED = 7,
  TASK_CANCELLED = 8,
  TASK_GAME_INSTALL_FAILED = 9,
};

// The patch client's install operations (results: 1 started, 2 refused; 3 running, 4 done,
// 5 cancelled, 2 failed).
class InstallBackend {
 public:
  virtual ~InstallBackend() = default;
  virtual bool Init(const patch::PatchClientSettings& settings) = 0;
  virtual int32_t StartBootInstall(const Utf8String& patchPath) = 0;
  virtual int32_t PollBootInstall() = 0;
  virtual int32_t StartGameInstall(const Utf8String& patchPath) = 0;
  virtual int32_t PollGameInstall() = 0;
  // Whether an install thread is still at work (the waits between polls end early when not).
  virtual bool IsInstalling() = 0;
  virtual void GetInstallProgress(uint64_t* done, uint64_t* total) = 0;
  // Any thread.
  virtual void RequestInstallCancel() = 0;
  // Forgets a cancel that came after its install had ended.
  virtual void ClearInstallCancel() = 0;
};

// The patch client itself.
class PatchClientInstallBackend final : public InstallBackend {
 public:
  bool Init(const patch::PatchClientSettings& settings) override;
  int32_t StartBootInstall(const Utf8String& patchPath) override;
  int32_t PollBootInstall() override;
  int32_t StartGameInstall(const Utf8String& patchPath) override;
  int32_t PollGameInstall() override;
  bool IsInstalling() override;
  void GetInstallProgress(uint64_t* done, uint64_t* total) override;
  void RequestInstallCancel() override;
  void ClearInstallCancel() override;
};

// The task's ways to the window thread, the caller window and the system.
class UpdaterTaskHost {
 public:
  virtual ~UpdaterTaskHost() = default;
  // A report to the caller window: a bounded send that fails quietly when the caller is gone or
  // hangs. Only called when the task has a caller window.
  virtual void SendToCaller(CallerLinkType type, const RecordBytes& record) = 0;
  // An error box on the window thread (owned by the updater window, MB_OK), with the codes and
  // detail that the box lists; returns the box's result once it is closed.
  virtual int ShowErrorBox(int textId, int captionId, const foundation::ErrorCodeList& codes,
                           const std::string& detail) = 0;
  // The second status row (the message with one text argument) and the progress bar, 0-100.
  virtual void SetStatusItem(int messageId, const std::string& argument) = 0;
  virtual void SetProgress(uint32_t percent) = 0;
  // Posts WM_CLOSE to the updater window.
  virtual void PostClose() = 0;
  // Starts a program by its command line (Windows quoting rules); false when it did not start.
  virtual bool StartProgram(const std::u16string& commandLine) = 0;
  // The process's priority class: below normal when lowered.
  virtual void SetProcessPriorityLowered(bool lowered) = 0;
  // The window thread's wait of UpdaterTask::Stop: it still serves messages sent to its windows.
  virtual void WaitServingMessages(uint32_t milliseconds) = 0;
};

struct UpdaterTaskConfig {
  uint32_t showMode = 0;
  // The updater program as the process received it (the first command-line argument).
  std::string programArgument;
  // The updater's own folder: where the lists are, and where every listed patch must lie.
  Utf8String listFolder;
  std::string targetFolder;
  std::string nextExePath;
  std::string bootVersion;
  std::u16string userPath;
  bool isSteam = false;
  bool hasCaller = false;
  uint64_t updaterWindow = 0;
  // Where the game version comes from (replaced by the caller's command).
  UpdaterStartup* startup = nullptr;
  std::string bootVersionCheckHost;
  std::string gameVersionCheckHost;
};

// A plain thread rather than a stepping worker: its loop is its own and ends only by its states.
class UpdaterTask : public foundation::Thread {
 public:
  static constexpr const char* THREAD_NAME = "ORVYNThread_Brix";
  static constexpr uint32_t STEP_PAUSE_MS = 100;
  static constexpr uint32_t START_DELAY_MS = 1000;
  static constexpr uint32_t STOP_WAIT_STEP_MS = 33;
  static constexpr int LIST_OPEN_TRIES = 12;
  static constexpr uint32_t LIST_OPEN_RETRY_MS = 1000;
  // A list is a few lines; anything this large is not one.
  static constexpr uint64_t MAX_LIST_BYTES = 1 << 20;

  UpdaterTask(UpdaterTaskConfig config, InstallBackend& backend, UpdaterTaskHost& host,
              const platform::Clock& clock, platform::Sleeper& sleeper);
  // Ends the loop (cancelling a running install) and waits for the thread.
  ~UpdaterTask() override;

  // The process-wide task between CreateUpdaterTask and DestroyUpdaterTask, else null.
  static UpdaterTask* Instance();

  // All but Run and Step are called from the window thread.
  bool Start();
  void Run() override;
  bool Step();
  void RequestCancel();
  void Stop();
  void StartGameInstall();
  void MarkFinished();
  void LowerPriority();
  void RestorePriority();
  bool HasStartDelayPassed() const;
  void SetHold(bool hold) { m_hold.store(hold); }
  void RequestPatchClientCancel() { m_backend.RequestInstallCancel(); }

  int32_t GetTaskState() const { return m_state.load(); }
  bool IsCancelRequested() const { return m_cancelRequested.load(); }
  int32_t GetPriorityMarker() const { return m_priorityMarker.load(); }
  // Quiet: waiting for a command or finished (a stop may take over).
  bool IsQuiet() const;

 private:
  int32_t Prepare();
  int32_t InstallBootPatches();
  int32_t InstallGamePatches();
  int32_t StartNextProgram();
  // Waits for a command or a stop; `waited` tells whether none was there when it began.
  int32_t WaitForCommand(bool* waited);
  int32_t ReportError(int code);
  void ReportFailure(int32_t state);
  bool InitPatchClientForShowMode();
  // Sends a box request with the thread's codes and detail and waits until it is closed.
  void RequestBox(int textId, int captionId);
  void Send(CallerLinkType type, const RecordBytes& record = {});
  // Reads a list of the task's folder, retrying the open; false when it cannot be read.
  bool ReadList(const char* name, Utf8String& path, std::string& bytes);
  // Waits up to the time while an install is at work.
  void PauseWhileInstalling(uint32_t milliseconds);
  void Signal();

  UpdaterTaskConfig m_config;
  InstallBackend& m_backend;
  UpdaterTaskHost& m_host;
  const platform::Clock& m_clock;
  platform::Sleeper& m_sleeper;

  std::atomic<int32_t> m_state{TASK_START};
  std::atomic<bool> m_hold{false};
  std::atomic<bool> m_cancelRequested{false};
  std::atomic<bool> m_stopRequested{false};
  std::atomic<bool> m_installRequested{false};
  std::atomic<bool> m_inBoxRequest{false};
  std::atomic<int32_t> m_priorityMarker{0};
  const uint32_t m_startTime;

  // The auto-reset event that wakes the thread while it waits for a command.
  std::mutex m_eventLock;
  std::condition_variable m_eventChanged;
  bool m_eventSignalled = false;
};

UpdaterTask& CreateUpdaterTask(UpdaterTaskConfig config, InstallBackend& backend,
                               UpdaterTaskHost& host, const platform::Clock& clock,
                               platform::Sleeper& sleeper);
// Deletes the process-wide task (waiting for its thread) and clears it.
void DestroyUpdaterTask();

// The next program's command line: the quoted program path, " -issteam" when asked, and
// -userpath= with the quoted user folder; quotes and backslashes in either text are escaped by
// the rules the command-line splitter undoes.
std::u16string BuildNextProgramCommandLine(const std::u16string& program,
                                           const std::u16string& userPath, bool isSteam);

}  // namespace orvyn::updater
