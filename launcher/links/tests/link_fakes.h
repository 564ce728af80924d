/*
 * Replaces the launcher's surroundings with objects that record each call and answer from public
 * fields, so a test sets a field, runs the code and reads what was asked. The sender and messenger
 * also call an optional hook during a send, the moment when data passed by address can still be
 * read. ScopedWorker makes a worker reachable to code that fetches it through the process-wide
 * pointer.
 */
#pragma once
// Stand-ins for what the launcher's links and window reach outside themselves: peers, the window
// messenger, the worker and the sender check.
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "launcher/core/peer_sender.h"
#include "launcher/core/window_messenger.h"
#include "launcher/core/worker_control.h"
#include "launcher/links/peer_identity.h"

namespace orvyn::launcher::testing {

class FakePeerSender final : public PeerSender {
 public:
  struct Sent {
    platform::WindowHandle target;
    platform::WParam wParam;
    uint64_t type;
    std::vector<uint8_t> record;
  };
  // Finds only the names a test has put into windows; another name gives NULL_WINDOW, as if no
  // such program were running.
  platform::WindowHandle FindWindow(const std::string& className) override {
    const auto found = windows.find(className);
    return found == windows.end() ? platform::NULL_WINDOW : found->second;
  }
  std::optional<int64_t> SendCopyData(platform::WindowHandle target, platform::WParam wParam,
                                      uint64_t type, std::span<const uint8_t> record) override {
    // The bytes are copied because the span belongs to the caller. The entry is stored before the
    // hook runs, so the hook already finds it in sent.
    sent.push_back({target, wParam, type, {record.begin(), record.end()}});
    if (onSend)
      onSend(sent.back());
    return answer;
  }
  // The pointers lead into sent and hold only until the next send, which may move its elements.
  std::vector<const Sent*> OfType(uint64_t type) const {
    std::vector<const Sent*> found;
    for (const Sent& s : sent) {
      if (s.type == type)
        found.push_back(&s);
    }
    return found;
  }
  std::map<std::string, platform::WindowHandle> windows;
  std::vector<Sent> sent;
  std::function<void(const Sent&)> onSend;
  // Returned for each send until the test changes it; nullopt gives a send without an answer.
  std::optional<int64_t> answer = 0;
};

class FakeMessenger final : public WindowMessenger {
 public:
  struct Message {
    platform::WindowHandle window;
    uint32_t message;
    platform::WParam wParam;
    platform::LParam lParam;
  };
  platform::LResult Send(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                         platform::LParam lParam) override {
    // Parameters are kept as plain numbers. One that is an address may be stale once Send returns,
    // so a test reads what it points to inside onSend.
    sent.push_back({window, message, wParam, lParam});
    return onSend ? onSend(sent.back()) : 0;
  }
  bool Post(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
            platform::LParam lParam) override {
    // Posted messages are kept apart from sent ones and are not dispatched, and no hook runs for
    // them.
    posted.push_back({window, message, wParam, lParam});
    return true;
  }
  std::vector<Message> sent;
  std::vector<Message> posted;
  std::function<platform::LResult(const Message&)> onSend;
};

class FakePeerCheck final : public PeerCheck {
 public:
  bool IsFromUpdater() override { return fromUpdater; }
  bool IsFromGameClient() override { return fromClient; }
  // Both window checks use the one set, so a window is foreign to both peers or to neither; who
  // sent the message is answered separately by the two flags.
  bool IsUpdaterWindow(platform::WindowHandle window) override {
    return !foreignWindows.contains(window);
  }
  bool IsGameClientWindow(platform::WindowHandle window) override {
    return !foreignWindows.contains(window);
  }
  bool fromUpdater = true;
  bool fromClient = true;
  std::set<platform::WindowHandle> foreignWindows;  // windows of a process other than the peer's
};

class FakeWorker final : public WorkerControl {
 public:
  // Notes the request even when it refuses it. From idle, a first request for another state gives
  // true and a second gives false, with both in requested, until the test sets state back to
  // WORKER_IDLE.
  bool SetState(LauncherWorkerState next) override {
    requested.push_back(next);
    if (state != WORKER_IDLE)
      return false;
    state = next;
    return true;
  }
  // Unlike SetState, this changes the state from whatever it was.
  void RequestExit() override {
    ++exitRequests;
    state = WORKER_EXIT;
  }
  void Signal() override { ++signals; }
  void SignalStop() override { ++stopSignals; }
  void StopDownload(bool ask) override { stopDownloads.push_back(ask); }
  void StopInstall(bool ask) override { stopInstalls.push_back(ask); }
  void StopFileCheck() override { ++fileCheckStops; }
  bool StartCharacterCreation() override {
    ++characterCreations;
    return true;
  }
  // Started, connected and every phase other than none and available count as active. The argument
  // is kept so a test can prove that the caller did not ask for a wait.
  bool IsGameSessionActive(bool noWait) override {
    sessionQueries.push_back(noWait);
    return phase != CLIENT_NONE && phase != CLIENT_AVAILABLE;
  }
  ClientPhase GetClientPhase() const override { return phase; }
  void SetSessionPhase(ClientPhase next) override { phase = next; }
  void LowerPriority() override { ++lowered; }
  void RestorePriority() override { ++restored; }
  // Answers from the flag alone; updaterWindow is changed only by SetUpdaterWindow.
  bool FindUpdaterWindow(bool noWait) override {
    updaterSearches.push_back(noWait);
    return updaterRunning;
  }
  void NotifyUpdaterQuit() override { ++updaterQuits; }
  void SetUpdaterWindow(platform::WindowHandle window) override { updaterWindow = window; }
  LauncherWorkerState GetState() const override { return state; }
  WorkerActivity GetActivity() const override { return activity; }
  void SetAsking(bool value) override { askingChanges.push_back(value); }
  // Follows the stop field, which SignalStop does not set; a test that needs a stopped worker sets
  // it itself.
  bool IsStopSet() const override { return stop; }
  void HandleInstallSample(const InstallSample& sample) override { samples.push_back(sample); }
  void SetRegion(int32_t value) override { region = value; }
  void SetStartupFlag(bool value) override { startup = value; }
  void SetMaxExpansion(int32_t value) override { maxExpansion = value; }
  void SetProduct(uint32_t value) override { product = value; }
  void SetSessionId(const std::u16string& value) override { sessionId = value; }
  void SetResume(bool value) override { resume = value; }

  // Read by the threads that wait on the worker.
  std::atomic<LauncherWorkerState> state{WORKER_IDLE};
  WorkerActivity activity = ACTIVITY_NONE;
  ClientPhase phase = CLIENT_NONE;
  bool stop = false;
  bool updaterRunning = false;
  std::vector<LauncherWorkerState> requested;
  int exitRequests = 0;
  int signals = 0;
  int stopSignals = 0;
  std::vector<bool> stopDownloads;
  std::vector<bool> stopInstalls;
  int fileCheckStops = 0;
  int characterCreations = 0;
  std::vector<bool> sessionQueries;
  int lowered = 0;
  int restored = 0;
  std::vector<bool> updaterSearches;
  int updaterQuits = 0;
  platform::WindowHandle updaterWindow = platform::NULL_WINDOW;
  std::vector<bool> askingChanges;
  std::vector<InstallSample> samples;
  int32_t region = 2;
  bool startup = false;
  int32_t maxExpansion = 0;
  uint32_t product = 0;
  std::u16string sessionId;
  bool resume = false;
};

// Installs a worker as the process's for the life of the object.
class ScopedWorker {
 public:
  explicit ScopedWorker(WorkerControl& worker) { SetWorkerControl(&worker); }
  // Leaves no worker installed rather than the one before it, so two of these must not overlap.
  ~ScopedWorker() { SetWorkerControl(nullptr); }
  ScopedWorker(const ScopedWorker&) = delete;
  ScopedWorker& operator=(const ScopedWorker&) = delete;
};

// Writes each word lowest byte first, whatever the machine's own order: 30334 is 0x767E and
// becomes 7E 76 00 00.
inline std::vector<uint8_t> LittleEndian(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> bytes;
  for (uint32_t word : words) {
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
  }
  return bytes;
}

}  // namespace orvyn::launcher::testing
