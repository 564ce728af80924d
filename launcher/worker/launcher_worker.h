#pragma once
// The launcher's one worker thread and its state machine. The page's commands ask it for a new
// state (version check and patching, game start, file check); it runs that step on its own thread,
// reaches the page and the boxes only through the launcher window's messages, and returns to idle.
// The UI thread calls the small operations below: state requests, stop requests, the
// character-creation client's phase, the priority switch and the updater window.
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/threads/worker_thread.h"
#include "launcher/core/launcher_context.h"
#include "launcher/core/page_bridge.h"
#include "launcher/core/peer_link_state.h"
#include "launcher/core/peer_sender.h"
#include "launcher/core/process_starter.h"
#include "launcher/core/sheet_boxes.h"
#include "launcher/core/window_messenger.h"
#include "launcher/core/worker_control.h"
#include "launcher/core/worker_states.h"
#include "launcher/estimator/progress_estimator.h"
#include "launcher/worker/game_patch_client.h"
#include "platform/core/clock.h"

namespace orvyn::launcher {

// The process priority switch while the character-creation client runs.
class PriorityControl {
 public:
  virtual ~PriorityControl() = default;
  virtual void SetProcessPriorityClass(uint32_t priorityClass) = 0;
  virtual void SetWorkerThreadPriority(foundation::Thread& worker, int priority) = 0;
};

class PlatformPriorityControl final : public PriorityControl {
 public:
  void SetProcessPriorityClass(uint32_t priorityClass) override;
  void SetWorkerThreadPriority(foundation::Thread& worker, int priority) override;
};

// Everything the worker reaches outside itself.
struct LauncherWorkerSeams {
  WindowMessenger& messenger;
  PageBridge& page;
  SheetBoxes& boxes;
  PeerSender& peers;
  ProcessStarter& processes;
  GamePatchClient& patchClient;
  PriorityControl& priority;
  platform::Clock& clock;
  platform::Sleeper& sleeper;
  LauncherContext& context;
  PeerLinkState& links;
  ProgressEstimator& estimator;
};

class LauncherWorker : public foundation::WorkerThread, public WorkerControl {
 public:
  explicit LauncherWorker(const LauncherWorkerSeams& seams);
  ~LauncherWorker() override;

  // Starts the thread ("ORVYNThread"); true when it runs.
  bool Start();
  void Run() override;

  // ---- the UI thread's operations ---------------------------------------------------------
  void SetLauncherWindow(platform::WindowHandle window) { m_launcherWindow = window; }
  platform::WindowHandle GetLauncherWindow() const { return m_launcherWindow; }
  // Only in WORKER_IDLE: the new state, the event signalled, true. Otherwise nothing changes.
  bool SetState(LauncherWorkerState state) override;
  // The game's start, at once when idle. A press that comes after the patch run told the page to
  // wait for Play, while the run is still ending, is kept for the moment it has ended.
  bool RequestPlay() override;
  // WORKER_EXIT, which nothing replaces afterwards.
  void RequestExit() override;
  void Signal() override;
  // stop := 1, then the event.
  void SignalStop() override;
  // With ask, the 108/413 yes/no question first (the UI thread's box).
  void StopDownload(bool ask) override;
  void StopInstall(bool ask) override;
  void StopFileCheck() override { m_fileCheckCancel = true; }
  // Only in CLIENT_AVAILABLE: asks the worker to start the character-creation client; true when
  // asked. The start (the game's version files, the process) runs on the worker thread, at its
  // next look: the caller never waits for it.
  bool StartCharacterCreation() override;
  // The phase is neither CLIENT_NONE nor CLIENT_AVAILABLE; without noWait up to four reads with a
  // 500 ms pause after each failed one.
  bool IsGameSessionActive(bool noWait) override;
  ClientPhase GetClientPhase() const override { return m_clientPhase.load(); }
  void SetSessionPhase(ClientPhase phase) override { m_clientPhase = phase; }
  void LowerPriority() override;
  void RestorePriority() override;
  // While the throttle counter is positive: lowers it by the amount and answers true (drop the
  // sample).
  bool ThrottleProgress(int32_t amount);
  // Up to four FindWindow calls with a 500 ms pause after each miss (one with noWait).
  bool FindUpdaterWindow(bool noWait) override;
  // Forgets the registered updater and tells it to stop (link type 9).
  void NotifyUpdaterQuit() override;
  // The updater announced its window (its ready message).
  void SetUpdaterWindow(platform::WindowHandle window) override { m_updaterWindow = window; }
  platform::WindowHandle GetUpdaterWindow() const { return m_updaterWindow.load(); }

  LauncherWorkerState GetState() const override { return m_state.load(); }
  WorkerActivity GetActivity() const override { return m_activity.load(); }
  void SetAsking(bool asking) override { m_asking = asking; }
  bool IsAsking() const { return m_asking.load(); }
  bool IsStopSet() const override { return m_stop.load(); }

  // Login values (page commands).
  void SetRegion(int32_t region) override { m_region = region; }
  int32_t GetRegion() const { return m_region.load(); }
  void SetStartupFlag(bool startup) override { m_startup = startup; }
  void SetMaxExpansion(int32_t maxExpansion) override { m_maxExpansion = maxExpansion; }
  int32_t GetMaxExpansion() const { return m_maxExpansion.load(); }
  void SetProduct(uint32_t product) override { m_product = product; }
  uint32_t GetProduct() const { return m_product.load(); }
  // At most 255 characters are kept.
  void SetSessionId(const std::u16string& sessionId) override;
  std::u16string GetSessionId() const;
  void SetResume(bool resume) override { m_resume = resume; }

  // The patch being installed (the install-sample handler's texts).
  std::string GetCurrentPatchVersion() const;
  int32_t GetCurrentExpansion() const { return m_currentExpansion.load(); }

  const LauncherWorkerSeams& Seams() const { return m_seams; }
  void HandleInstallSample(const InstallSample& sample) override;

  // ---- the steps (worker thread; public for tests) -----------------------------------------
  LauncherWorkerState RunVersionCheckAndPatch();
  LauncherWorkerState StartGame();
  LauncherWorkerState RunFileCheck();
  LauncherWorkerState RestartBoot();
  bool StartGameWithCallerWindow();
  bool InitGamePatchClient();
  bool LoadGameVersions();
  bool CheckFreeSpace(const std::u16string& folder, uint64_t needed, bool download);
  bool StartUpdaterElevated();
  bool StartUpdater();

  // One pass of the state loop: runs the current state's step and stores the next state (an exit
  // requested meanwhile stays). False once WORKER_EXIT has run.
  bool RunOneStep();

 private:
  friend class LauncherWorkerTestAccess;
  struct PatchRunContext;

  // Waits for the auto-reset event, or a page's request (served by the caller).
  void WaitForEvent();
  // The character-creation start the page asked for, if it did.
  void ServePageRequests();
  // Only in CLIENT_AVAILABLE: the start itself, on the worker thread.
  void RunCharacterCreationStart();
  // The launcher is closing or its end was asked for: nothing may follow.
  bool IsEnding() const;
  // Why the patch run must end now, if it must: the launcher's end, or a stop of the update.
  std::optional<LauncherWorkerState> RunInterrupted() const;
  // Runs a start (of a program or a download; its result) unless the launcher is ending: none
  // then. Closing waits for a start under way, so each one comes before the close or never.
  std::optional<int> StartUnlessEnding(const std::function<int()>& start);
  void SetStateFromStep(LauncherWorkerState next);
  platform::LResult SendToLauncherWindow(uint32_t message, platform::WParam wParam,
                                         platform::LParam lParam);
  // Error or message box with caption 407 (or the given one) through the launcher window; nothing
  // while closing. The request lists the thread's codes and detail.
  void RequestErrorBox(int32_t textId, int32_t captionId = 407,
                       const sheets::MessageArgumentList* arguments = nullptr);
  void RequestMessageBox(int32_t textId, int32_t captionId, uint32_t style);
  void WaitWhileAsking();
  void WaitWhileBrowserBusy(uint32_t pollMs);
  void SleepMs(uint32_t milliseconds) { m_seams.sleeper.SleepMs(milliseconds); }
  // After the searches for the updater just started missed: whether its window came up while it
  // ran, within a bound.
  bool WaitForStartingUpdater();

  // None when the entry is done and the run goes on.
  std::optional<LauncherWorkerState> DownloadAndInstall(const patch::PatchListEntry& entry);
  std::optional<LauncherWorkerState> InstallOne(const patch::PatchListEntry& entry,
                                                int32_t expansion);
  std::u16string RemainingTimeText(int32_t minutes) const;
  bool WriteGamePatchList(const patch::PatchListEntry& entry);
  void SendPageObject(uint32_t message, const std::u16string& object);
  bool CopyUpdater(bool reportWithBoxes, std::string& destination);
  // Whether the updater takes the game's program as the one it starts after an install (its next
  // program, up to a field's length): without that no updater can be started for this install.
  bool GameProgramFitsUpdater() const;
  std::string BuildUpdaterArguments();
  // The shell start of the updater's copy: its Windows error number, 0 when it started.
  int StartUpdaterCopy(const char* verb, const std::string& copy, const std::string& parameters,
                       platform::PromptOwner owner);
  bool SendInstallRequest(const std::string& versionName);
  // Until the updater reports on the install (its report signals the event), a stop or the
  // launcher's end: true. False when an updater that never announced itself stays silent for
  // the link's limit (a registered one is watched by the window's liveness rule).
  bool WaitForInstallReport();
  bool WriteExpansionVersionThroughUpdater(int32_t expansion, const std::string& gameFolder,
                                           int32_t& errorCode);
  std::string BuildGameCommandLine(const std::u16string& executable, bool characterCreation);
  // Starts the command line (its Windows error number, 0 when it started) and notes the start on
  // the timeline.
  int StartProgram(const std::string& commandLine, const std::u16string& executable,
                   const char* timelineEvent, pid_t* processId);

  const LauncherWorkerSeams m_seams;
  std::atomic<LauncherWorkerState> m_state{WORKER_IDLE};
  std::atomic<WorkerActivity> m_activity{ACTIVITY_NONE};
  mutable std::mutex m_textLock;
  std::string m_currentPatchVersion;
  std::atomic<int32_t> m_currentExpansion{0};
  std::atomic<platform::WindowHandle> m_launcherWindow{platform::NULL_WINDOW};
  std::atomic<platform::WindowHandle> m_updaterWindow{platform::NULL_WINDOW};
  std::atomic<bool> m_updaterFound{false};
  std::mutex m_eventLock;
  std::condition_variable m_eventChanged;
  bool m_eventSignalled = false;
  std::atomic<bool> m_characterCreationAsked{false};
  std::atomic<bool> m_asking{false};
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_playAwaited{false};  // the run told the page to wait for Play
  std::atomic<bool> m_playPressed{false};
  std::atomic<bool> m_fileCheckCancel{false};
  std::atomic<bool> m_resume{false};
  std::atomic<int32_t> m_throttle{0};
  std::u16string m_sessionId;
  std::atomic<int32_t> m_region{2};
  std::atomic<uint32_t> m_product{0};
  std::atomic<int32_t> m_maxExpansion{0};
  std::atomic<bool> m_startup{false};
  std::atomic<ClientPhase> m_clientPhase{CLIENT_NONE};
  std::atomic<pid_t> m_gameProcessId{0};
  std::atomic<int32_t> m_priorityMarker{0};
  // The worker's own report of the download polls (the UI thread fills the estimator's for the
  // install samples), and whether the last poll had an estimate.
  ProgressReport m_progress;
  bool m_lastEstimate = false;
  int32_t m_lastMinutes = 1;
};

// The process's worker, made at the window's creation and deleted at its destruction (which waits
// for the thread to end).
LauncherWorker* CreateLauncherWorker(const LauncherWorkerSeams& seams);
LauncherWorker* GetLauncherWorker();
void DestroyLauncherWorker();

}  // namespace orvyn::launcher
