/*
 * Stands in for the two sides the updater task talks to, so a test can run whole installs without
 * a patch client or a window. The backend plays back scripted runs: a start takes the next one,
 * and the polls walk through its results until the last repeats. The host appends what it is told
 * to lists and counters that the test reads afterwards. Both guard their records with a mutex,
 * because the task may run on its own thread, and both offer hooks that run in the task's call
 * with that mutex free.
 */
#pragma once
// Seams of the task for tests: a scripted install backend and a host that records what the task
// sent, showed and started.

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "updater/core/updater_task.h"

namespace orvyn::updater::testing {

// Installs nothing: each start takes the next scripted run, a list of poll results (the last
// repeats), with the codes a failed poll leaves on the caller's stack.
class FakeInstallBackend : public InstallBackend {
 public:
  // The default run answers 3 at the first poll and 4 from then on. The list of polls must hold at
  // least one entry, since Poll indexes up to size() - 1.
  struct Run {
    std::vector<int32_t> polls = {3, 4};
    std::vector<int> failureCodes;
    int32_t startResult = 1;
  };

  bool Init(const patch::PatchClientSettings& settings) override {
    std::lock_guard<std::mutex> lock(m_lock);
    for (const char* field : settings.fields)
      initFields.push_back(field ? field : "");
    return initResult;
  }
  int32_t StartBootInstall(const Utf8String& path) override { return StartRun(path); }
  int32_t PollBootInstall() override { return Poll(); }
  int32_t StartGameInstall(const Utf8String& path) override { return StartRun(path); }
  int32_t PollGameInstall() override { return Poll(); }
  bool IsInstalling() override { return false; }
  void GetInstallProgress(uint64_t* done, uint64_t* total) override {
    *done = m_polls * 10;
    *total = 100;
  }
  void RequestInstallCancel() override { cancelRequests.fetch_add(1); }
  void ClearInstallCancel() override { cancelClears.fetch_add(1); }

  // Replaces the runs still waiting; a run already started goes on.
  void Script(std::vector<Run> runs) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_runs.assign(runs.begin(), runs.end());
  }
  std::vector<std::string> Started() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_started;
  }

  std::vector<std::string> initFields;
  bool initResult = true;
  std::atomic<int> cancelRequests{0};
  std::atomic<int> cancelClears{0};
  // Called at every poll (a test's hook into the middle of an install).
  std::function<void()> onPoll;

 private:
  int32_t StartRun(const Utf8String& path) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_started.push_back(path.CStr());
    // With no script left the default run is used, so tests of a plain success need no Script
    // call.
    m_current = m_runs.empty() ? Run{} : m_runs.front();
    if (!m_runs.empty())
      m_runs.pop_front();
    m_polls = 0;
    // Only cancels counted after this point end the run, so one left from an earlier install does
    // not touch it.
    m_cancelsAtStart = cancelRequests.load();
    if (m_current.startResult != 1)
      foundation::ErrorCodeStack::Push(24521);
    return m_current.startResult;
  }
  int32_t Poll() {
    // Called before the lock is taken, so the hook may call Started() or Script(), which lock the
    // same mutex.
    if (onPoll)
      onPoll();
    std::lock_guard<std::mutex> lock(m_lock);
    // With polls {3, 2} the calls give 3, 2, 2 and so on: the index stops at the last entry.
    const size_t index = std::min<size_t>(m_polls++, m_current.polls.size() - 1);
    // A cancel asked for during the run ends it as cancelled, as the installer would.
    const int32_t result = cancelRequests.load() > m_cancelsAtStart ? 5 : m_current.polls[index];
    if (result == 2) {
      // Pushed in the listed order, which makes the last listed code the newest on the stack.
      for (int code : m_current.failureCodes)
        foundation::ErrorCodeStack::Push(code);
      foundation::ErrorCodeStack::SetMessage("install detail");
    }
    return result;
  }

  std::mutex m_lock;
  std::deque<Run> m_runs;
  Run m_current;
  uint64_t m_polls = 0;
  int m_cancelsAtStart = 0;
  std::vector<std::string> m_started;
};

struct Report {
  CallerLinkType type;
  RecordBytes record;
};

struct Box {
  int textId;
  int captionId;
  foundation::ErrorCodeList codes;
  std::string detail;
};

// The lists are public for tests that step the task on their own thread. While the task runs on
// another thread, the copying readers or the atomics are the way to look.
class RecordingHost : public UpdaterTaskHost {
 public:
  void SendToCaller(CallerLinkType type, const RecordBytes& record) override {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      reports.push_back({type, record});
    }
    // Outside the lock, so the hook can call ReportTypes() itself.
    if (onReport)
      onReport(type);
  }
  int ShowErrorBox(int textId, int captionId, const foundation::ErrorCodeList& codes,
                   const std::string& detail) override {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      boxes.push_back({textId, captionId, codes, detail});
    }
    // A hook that blocks here keeps the box open for the task, while other calls can still be
    // recorded because the lock is free.
    if (onBox)
      onBox();
    return 1;
  }
  void SetStatusItem(int messageId, const std::string& argument) override {
    std::lock_guard<std::mutex> lock(m_lock);
    items.push_back(std::to_string(messageId) + ":" + argument);
  }
  void SetProgress(uint32_t percent) override {
    std::lock_guard<std::mutex> lock(m_lock);
    progress.push_back(percent);
  }
  void PostClose() override { closes.fetch_add(1); }
  bool StartProgram(const std::u16string& commandLine) override {
    std::lock_guard<std::mutex> lock(m_lock);
    started.push_back(commandLine);
    return startResult;
  }
  void SetProcessPriorityLowered(bool lowered) override {
    std::lock_guard<std::mutex> lock(m_lock);
    priorities.push_back(lowered);
  }
  void WaitServingMessages(uint32_t milliseconds) override {
    waits.fetch_add(1);
    // Sleeps about a tenth of the time asked for, so 100 becomes 11 ms. The added millisecond
    // keeps a wait of 0 to 9 ms from turning into a busy loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds / 10 + 1));
  }

  std::vector<CallerLinkType> ReportTypes() {
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<CallerLinkType> types;
    for (const Report& report : reports)
      types.push_back(report.type);
    return types;
  }
  std::vector<Box> Boxes() {
    std::lock_guard<std::mutex> lock(m_lock);
    return boxes;
  }

  std::mutex m_lock;
  std::vector<Report> reports;
  std::vector<Box> boxes;
  std::vector<std::string> items;
  std::vector<uint32_t> progress;
  std::vector<std::u16string> started;
  std::vector<bool> priorities;
  std::atomic<int> closes{0};
  std::atomic<int> waits{0};
  bool startResult = true;
  std::function<void()> onBox;
  std::function<void(CallerLinkType)> onReport;
};

}  // namespace orvyn::updater::testing
