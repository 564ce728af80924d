#pragma once
// What the UI thread (window procedure, page commands, peer link) may ask of the launcher worker.
// The worker implements it; tests of the window side use a fake.
#include <cstdint>
#include <string>

#include "launcher/core/launcher_messages.h"
#include "launcher/core/worker_states.h"
#include "platform/ui/messages.h"

namespace orvyn::launcher {

class WorkerControl {
 public:
  virtual ~WorkerControl() = default;

  // Only in WORKER_IDLE: the new state and the worker woken; otherwise false, nothing changes.
  virtual bool SetState(LauncherWorkerState state) = 0;
  // Play pressed on the page.
  virtual bool RequestPlay() { return SetState(WORKER_START_GAME); }
  virtual void RequestExit() = 0;
  virtual void Signal() = 0;
  virtual void SignalStop() = 0;
  virtual void StopDownload(bool ask) = 0;
  virtual void StopInstall(bool ask) = 0;
  virtual void StopFileCheck() = 0;
  virtual bool StartCharacterCreation() = 0;
  virtual bool IsGameSessionActive(bool noWait) = 0;
  virtual ClientPhase GetClientPhase() const = 0;
  virtual void SetSessionPhase(ClientPhase phase) = 0;
  virtual void LowerPriority() = 0;
  virtual void RestorePriority() = 0;
  virtual bool FindUpdaterWindow(bool noWait) = 0;
  virtual void NotifyUpdaterQuit() = 0;
  virtual void SetUpdaterWindow(platform::WindowHandle window) = 0;
  virtual LauncherWorkerState GetState() const = 0;
  virtual WorkerActivity GetActivity() const = 0;
  virtual void SetAsking(bool asking) = 0;
  virtual bool IsStopSet() const = 0;
  // The whole handling of one install sample (unless the launcher is closing).
  virtual void HandleInstallSample(const InstallSample& sample) = 0;

  // The login's values.
  virtual void SetRegion(int32_t region) = 0;
  virtual void SetStartupFlag(bool startup) = 0;
  virtual void SetMaxExpansion(int32_t maxExpansion) = 0;
  virtual void SetProduct(uint32_t product) = 0;
  virtual void SetSessionId(const std::u16string& sessionId) = 0;
  virtual void SetResume(bool resume) = 0;
};

// The process's worker while it exists, else null.
WorkerControl* GetWorkerControl();
void SetWorkerControl(WorkerControl* control);

// The launcher is closing, or its end was asked for (a page that could not be shown): nothing is
// waited for any more.
bool IsLauncherEnding();

}  // namespace orvyn::launcher
