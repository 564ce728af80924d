/*
 * Lets a test drive the boot thread through public fields: some are set beforehand as answers, the
 * others are read afterwards as a record of the calls. The three fakes are joined by the calling
 * thread's error code stack: the patch client and the system push codes onto it, and the host
 * moves them into the box it records. Counters such as copyFailures run down with each call, so a
 * test can let the first attempts fail and a later one succeed.
 */
#pragma once
// Stand-ins for the boot thread's seams: a patch client that plays a boot version check and one
// download from a script, a window thread that records what it was asked, and a system that
// records what would have started.
#include <algorithm>
#include <cerrno>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "boot/core/boot_thread.h"
#include "foundation/errors/error_code_stack.h"

namespace orvyn::boot::testing {

struct DownloadStep {
  int32_t result;  // 3 running, 5 finished, 6 cancelled, 2 failed
  uint64_t done;
  uint64_t total;
};

class FakeBootPatchClient final : public BootPatchClient {
 public:
  bool initResult = true;
  int32_t checkResult = 1;
  bool upToDate = true;
  std::vector<patch::PatchListEntry> list;
  int32_t startResult = 1;
  // Each poll consumes one step. Left empty, the first poll already reports a finished download.
  std::deque<DownloadStep> steps;
  std::string localPath = "/user/downloads/D2019.03.12.0000.0001.patch";

  BootPatchSettings settings{};
  bool initialised = false;
  // Starts at -1 so that a test can tell a port of 0 that was passed on from a call that never
  // came.
  int32_t portOverride = -1;
  bool timeQuery = false;
  int checks = 0;
  std::vector<std::string> started;
  bool cancelRequested = false;

  bool Init(const BootPatchSettings& given) override {
    settings = given;
    initialised = true;
    return initResult;
  }
  void SetBootVersionCheckPort(int32_t port) override { portOverride = port; }
  int32_t CheckBootVersion(bool& current, bool withTime) override {
    ++checks;
    timeQuery = withTime;
    // Set whatever checkResult is, so a failed check still hands back an answer that the thread
    // has to ignore.
    current = upToDate;
    // A successful check may leave behind what it looked for and did not find.
    if (checkResult == 1)
      foundation::ErrorCodeStack::PushErrno(ENOENT);
    return checkResult;
  }
  std::vector<patch::PatchListEntry> BootPatchList() override { return list; }
  int32_t StartBootPatchDownload(const patch::PatchListEntry& entry) override {
    // Recorded before the result is returned, so a refused start is listed as well.
    started.push_back(entry.url.CStr());
    return startResult;
  }
  int32_t PollBootPatchDownload() override {
    // A cancel wins over the steps still queued and leaves m_last alone, so the progress stays
    // that of the last step played.
    if (cancelRequested)
      return 6;
    if (steps.empty())
      return 5;
    m_last = steps.front();
    steps.pop_front();
    return m_last.result;
  }
  void GetBootPatchProgress(uint64_t* done, uint64_t* total) override {
    *done = m_last.done;
    *total = m_last.total;
  }
  std::string BootPatchLocalPath() override { return localPath; }
  void RequestCancel() override { cancelRequested = true; }

 private:
  // Before the first step is played the progress reads 0 of 0, the case in which a total is not
  // known yet.
  DownloadStep m_last{5, 0, 0};
};

struct RecordedBox {
  int32_t textId;
  std::vector<int> codes;
  std::vector<std::string> arguments;
  std::string detail;
};

class FakeBootHost final : public BootThreadHost {
 public:
  std::vector<RecordedBox> boxes;
  bool progressShown = false;
  std::map<BootLabel, std::vector<std::u16string>> labels;
  std::vector<int32_t> positions;
  int closes = 0;

  int RequestErrorBox(int32_t textId, const sheets::MessageArgumentList* arguments,
                      const std::string& detail) override {
    RecordedBox box{textId, {}, {}, detail};
    foundation::ErrorCodeList codes;
    // The codes are copied and then cleared, so a second box lists only what was pushed after the
    // first.
    foundation::ErrorCodeStack::CopyToList(codes);
    box.codes.assign(codes.begin(), codes.end());
    foundation::ErrorCodeStack::Clear();
    box.arguments = Words(arguments);
    boxes.push_back(box);
    return 1;
  }
  void ShowProgressPage() override { progressShown = true; }
  void SetLabelText(BootLabel label, const std::u16string& text) override {
    labels[label].push_back(text);
  }
  void SetProgress(int32_t position) override { positions.push_back(position); }
  void PostClose() override { ++closes; }
  // "<id>:<argument>,<argument>" so a test reads which row and numbers a line got.
  std::u16string FormatMessage(int32_t messageId,
                               const sheets::MessageArgumentList* arguments) override {
    std::string text = std::to_string(messageId) + ":";
    for (const std::string& word : Words(arguments))
      text += word + ",";
    // Widens byte by byte, which suits the ASCII words tests use. Row 12 with the arguments 5 and
    // "a" becomes "12:5,a,".
    return std::u16string(text.begin(), text.end());
  }
  std::u16string LastLabel(BootLabel label) {
    // Indexing the map adds an empty entry for a label that was never set, so a test that checks
    // which keys exist should do so before calling this.
    return labels[label].empty() ? std::u16string() : labels[label].back();
  }

 private:
  static std::vector<std::string> Words(const sheets::MessageArgumentList* arguments) {
    std::vector<std::string> words;
    // A null list counts as one without arguments.
    for (size_t i = 0; arguments != nullptr && i < arguments->Size(); ++i) {
      const sheets::MessageArgument* argument = arguments->At(i);
      // The tag decides which accessor is used: integers are printed in decimal, and whatever else
      // comes is read as text.
      words.push_back(argument->Tag() == sheets::MessageArgument::TAG_INT
                          ? std::to_string(argument->IntValue())
                          : std::string(argument->TextView()));
    }
    return words;
  }
};

class FakeBootSystem final : public BootSystem {
 public:
  std::map<std::u16string, uint64_t> space;           // by folder; missing: cannot be read
  std::map<std::u16string, std::string> mountPoints;  // by folder
  std::set<std::string> missingFiles;
  int copyFailures = 0;     // this many copies fail first
  int differingCopies = 0;  // this many copies then differ from their source
  // What the started updater does as the thread polls it (the last repeats): by default its
  // window is up at once.
  std::deque<StartedUpdater> updater{StartedUpdater{StartedUpdater::WINDOW_UP, 0}};
  int updaterPolls = 0;
  int listFailures = 0;
  int updaterStartError = 0;
  int launcherStartError = 0;
  std::optional<std::tm> localTime = std::tm{};
  std::optional<int> systemMajor = 6;

  std::vector<std::string> folders;
  std::vector<std::pair<std::string, std::string>> copies;
  std::map<std::string, std::string> files;
  int listWrites = 0;
  struct UpdaterStart {
    std::string verb, file, parameters;
    platform::PromptOwner owner;
  };
  std::vector<UpdaterStart> updaterStarts;
  std::vector<std::vector<std::string>> launcherStarts;
  // When each start was asked for, on this clock.
  const platform::Clock* clock = nullptr;
  std::vector<uint32_t> startTicks;

  bool QueryAvailableSpace(const std::u16string& folder, uint64_t& available,
                           std::string& mountPoint) override {
    const auto found = space.find(folder);
    // The outputs stay untouched on failure, so the caller cannot rely on them after false.
    if (found == space.end())
      return false;
    available = found->second;
    // A folder without an entry in mountPoints gets an empty mount point, yet the query still
    // succeeds.
    mountPoint = mountPoints[folder];
    return true;
  }
  void CreateDirectoryTree(const std::string& folder) override { folders.push_back(folder); }
  // Files exist unless a test names them in missingFiles, so the usual run needs no set-up.
  bool IsFile(const std::string& path) override { return missingFiles.count(path) == 0; }
  bool SameContents(const std::string&, const std::string&) override {
    // Counts comparisons, not copies, and ignores the paths: with 2 set, the first two calls
    // answer false and the third true.
    if (differingCopies == 0)
      return true;
    --differingCopies;
    return false;
  }
  StartedUpdater PollStartedUpdater() override {
    ++updaterPolls;
    // Taken before the pop, and the last state is never popped. A test that replaces the queue
    // must leave at least one state in it, since front() on an empty deque is undefined.
    const StartedUpdater now = updater.front();
    if (updater.size() > 1)
      updater.pop_front();
    return now;
  }
  bool CopyFile(const std::string& source, const std::string& destination) override {
    // Recorded before the outcome is decided, so the size of copies is the number of attempts,
    // failed ones included.
    copies.emplace_back(source, destination);
    if (copyFailures > 0) {
      --copyFailures;
      // Keeps the interface's promise of a reason on the error stack; a box requested afterwards
      // then has a code to list.
      foundation::ErrorCodeStack::Push(10705);
      return false;
    }
    return true;
  }
  bool WriteListFile(const std::string& path, const std::string& bytes) override {
    // Counts failed writes too, while files holds only the bytes of the last successful write to
    // each path.
    ++listWrites;
    if (listFailures > 0) {
      --listFailures;
      return false;
    }
    files[path] = bytes;
    return true;
  }
  int StartUpdater(const std::string& verb, const std::string& file, const std::string& parameters,
                   platform::PromptOwner owner) override {
    updaterStarts.push_back({verb, file, parameters, owner});
    // Both kinds of start append to startTicks in call order; without a clock the tick is 0. The
    // entry is made even when the start then reports an error.
    startTicks.push_back(clock ? clock->TickCount() : 0);
    return updaterStartError;
  }
  int StartLauncher(const std::vector<std::string>& argv) override {
    launcherStarts.push_back(argv);
    startTicks.push_back(clock ? clock->TickCount() : 0);
    return launcherStartError;
  }
  std::optional<std::tm> LocalTime() override { return localTime; }
  std::optional<int> SystemMajorVersion() override { return systemMajor; }
};

}  // namespace orvyn::boot::testing
