/*
 * Lets a worker run without a real window, server or child process: the fakes record the calls
 * that tests look at and answer from public fields set beforehand. The worker reaches them through
 * the list that Seams() builds, and function hooks let a test act from inside such a call, at an
 * exact point of a run. The fixture writes the files and fills the context before it builds the
 * worker, and drops the worker before the fakes. The message and page logs are guarded by a mutex
 * and read as copies; most other fields are plain, so set them before the run.
 */
#pragma once
// Fakes of everything the worker reaches: the launcher window (messages, boxes), the page, the
// peers, process starts, the patch client and the priority switch; and a fixture that wires them
// to a worker over a temporary install (<root>/boot, <root>/game, <root>/trial) and user folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "launcher/core/launcher_messages.h"
#include "launcher/core/launcher_sheets.h"
#include "launcher/core/tests/temp_folder.h"
#include "launcher/graphics/graphics_api.h"
#include "launcher/worker/launcher_worker.h"
#include "launcher/worker/worker_texts.h"
#include "patch/client/version_files.h"
#include "suite/messaging/message_box_request.h"

namespace orvyn::launcher {

// Puts a worker into any state, as the steps do.
class LauncherWorkerTestAccess {
 public:
  // Writes the field directly and runs no step of the worker, so a test must itself set up
  // whatever else the chosen state relies on.
  static void SetState(LauncherWorker& worker, LauncherWorkerState state) {
    worker.m_state = state;
  }
  static void SetThrottle(LauncherWorker& worker, int32_t value) { worker.m_throttle = value; }
  static void SetCurrentPatch(LauncherWorker& worker, const std::string& version,
                              int32_t expansion) {
    worker.m_currentPatchVersion = version;
    worker.m_currentExpansion = expansion;
  }
};

}  // namespace orvyn::launcher

namespace orvyn::launcher::testing {

// One flat copy for every kind of message; fields that a kind does not use keep their defaults. It
// holds values rather than the sender's pointers, so a test can read it long after the call.
struct SentMessage {
  uint32_t message = 0;
  std::u16string object;  // page-call object or the first notice text
  float progress = 0.0f;
  int32_t textId = 0;  // box requests
  int32_t captionId = 0;
  std::vector<int> codes;
  std::string detail;
  std::vector<std::string> textArguments;
};

class FakeMessenger final : public WindowMessenger {
 public:
  // The message number decides what wParam points at, so each case must name the type the worker
  // really passes. The content is copied out during the call, then recorded, then shown to the
  // hook.
  platform::LResult Send(platform::WindowHandle, uint32_t message, platform::WParam wParam,
                         platform::LParam) override {
    SentMessage sent;
    sent.message = message;
    switch (message) {
      case WM_LAUNCHER_START_DOWNLOAD:
      case WM_LAUNCHER_DOWNLOAD_PROGRESS:
      case WM_LAUNCHER_START_INSTALL_INFO:
      case WM_LAUNCHER_INSTALL_PROGRESS:
      case WM_LAUNCHER_START_FILE_CHECK:
      case WM_LAUNCHER_FILE_CHECK_PROGRESS:
      case WM_LAUNCHER_FILE_CHECK_FINISHED:
        sent.object = *reinterpret_cast<const std::u16string*>(wParam);
        break;
      case WM_LAUNCHER_GAME_NOTICE_A:
      case WM_LAUNCHER_GAME_NOTICE_A_PROGRESS: {
        const auto* notice = reinterpret_cast<const GameNoticeA*>(wParam);
        sent.object = notice->texts[0];
        sent.progress = notice->progress;
        break;
      }
      case WM_LAUNCHER_GAME_NOTICE_B:
      case WM_LAUNCHER_GAME_NOTICE_B_PROGRESS: {
        const auto* notice = reinterpret_cast<const GameNoticeB*>(wParam);
        sent.object = notice->texts[0];
        sent.progress = notice->progress;
        break;
      }
      case WM_LAUNCHER_MESSAGE_BOX_REQUEST:
      case WM_LAUNCHER_ERROR_BOX_REQUEST: {
        // Not const, because the answer to a box is written back into the request.
        auto* request = reinterpret_cast<suite::MessageBoxRequest*>(wParam);
        sent.textId = request->m_textId;
        sent.captionId = request->m_captionId;
        sent.codes.assign(request->m_errorCodes.begin(), request->m_errorCodes.end());
        sent.detail = request->m_detailText.CStr();
        if (const auto* arguments = request->TextArguments()) {
          for (size_t i = 0; i < arguments->Size(); ++i) {
            const auto* argument = arguments->At(i);
            // Integers are turned into decimal text so that all arguments fit one list in their
            // order: an integer 42 followed by a text "a" becomes "42", "a".
            sent.textArguments.push_back(argument->Tag() == sheets::MessageArgument::TAG_INT
                                             ? std::to_string(argument->IntValue())
                                             : std::string(argument->TextView()));
          }
        }
        // The sender finds the answer in the request, not in the return value of Send. Each box
        // therefore counts as answered with 1 at once, and nothing waits for a user.
        request->m_result = 1;
        break;
      }
      default:
        break;
    }
    // The lock is held while the hook runs, and it is not recursive. A hook must not call Sent,
    // Posted, Boxes or OfType, nor cause another Send or Post; it should work from the message it
    // is given.
    const std::lock_guard<std::mutex> lock(m_lock);
    m_sent.push_back(sent);
    if (onSend)
      onSend(sent);
    return 0;
  }
  bool Post(platform::WindowHandle, uint32_t message, platform::WParam, platform::LParam) override {
    const std::lock_guard<std::mutex> lock(m_lock);
    m_posted.push_back(message);
    return true;
  }

  // Returns a copy, so the caller can walk it without the lock while the worker goes on sending.
  std::vector<SentMessage> Sent() const {
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_sent;
  }
  std::vector<uint32_t> Posted() const {
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_posted;
  }
  // Both kinds of box in the order they were sent. It takes the lock only through Sent(), so it
  // must not be called with the lock already held.
  std::vector<SentMessage> Boxes() const {
    std::vector<SentMessage> boxes;
    for (const SentMessage& sent : Sent()) {
      if (sent.message == WM_LAUNCHER_ERROR_BOX_REQUEST ||
          sent.message == WM_LAUNCHER_MESSAGE_BOX_REQUEST)
        boxes.push_back(sent);
    }
    return boxes;
  }
  std::vector<SentMessage> OfType(uint32_t message) const {
    std::vector<SentMessage> found;
    for (const SentMessage& sent : Sent()) {
      if (sent.message == message)
        found.push_back(sent);
    }
    return found;
  }

  // Set it before the worker runs: Send reads it under the lock, but a test assigns it without
  // one.
  std::function<void(const SentMessage&)> onSend;

 private:
  mutable std::mutex m_lock;
  std::vector<SentMessage> m_sent;
  std::vector<uint32_t> m_posted;
};

// Calls are logged as short strings with their argument, such as "agreement:1", in one list, so a
// test can check the order across different kinds of call. The questions are answered from the
// public flags.
class FakePage final : public PageBridge {
 public:
  void SendStartVersionCheck(const std::u16string& object) override { Record(u"start:" + object); }
  void SendServiceAgreement(bool upToDate) override {
    Record(upToDate ? u"agreement:1" : u"agreement:0");
    // Plays a user who agrees as soon as the agreement is shown, whatever the argument says. With
    // agreeOnRequest off, the terms stay as the test set them.
    if (agreeOnRequest)
      termsAgreed = true;
  }
  void SendWarning() override { Record(u"warning"); }
  void SendExpansionAgreement() override { Record(u"expansions"); }
  void ForgetQuestion() override { Record(u"forget"); }
  // The call is recorded and the lock released before the hook runs, so this hook may read
  // Calls(), unlike the messenger's.
  void SetResumeVersion(const std::u16string& text) override {
    Record(u"resume:" + text);
    if (onResumeVersion)
      onResumeVersion(text);
  }
  // Returns at once and only counts, so a test sees how often the worker waited without any page
  // to answer it.
  void WaitForPageAcknowledge() override { ++acknowledgements; }
  void WaitForResumeAcknowledge() override { ++resumeAcknowledgements; }
  bool IsBrowserBusy() const override { return false; }
  bool IsTermsAgreed() const override { return termsAgreed; }
  bool IsPlayable() const override { return playable; }
  bool IsWarningEnded() const override { return warningEnded; }
  bool AreExpansionsAgreed() const override { return expansionsAgreed; }
  // An expansion counts as accepted unless it is listed as declined, so the empty default accepts
  // all of them.
  bool IsExpansionLicenceAccepted(int32_t expansion) const override {
    return declinedExpansions.count(expansion) == 0;
  }

  std::vector<std::u16string> Calls() const {
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_calls;
  }

  std::atomic<bool> termsAgreed{true};
  std::atomic<bool> playable{true};
  std::atomic<bool> warningEnded{false};
  std::atomic<bool> expansionsAgreed{true};
  std::set<int32_t> declinedExpansions;
  bool agreeOnRequest = true;
  std::atomic<int> acknowledgements{0};
  std::atomic<int> resumeAcknowledgements{0};
  // The title of each download and install as it begins.
  std::function<void(const std::u16string&)> onResumeVersion;

 private:
  void Record(const std::u16string& call) {
    const std::lock_guard<std::mutex> lock(m_lock);
    m_calls.push_back(call);
  }
  mutable std::mutex m_lock;
  std::vector<std::u16string> m_calls;
};

// Both kinds of box share one list of text ids. Only the message box gives the settable answer;
// the error box returns 1 whatever that answer is.
class FakeBoxes final : public SheetBoxes {
 public:
  int ShowSheetMessageBox(int32_t textId, int32_t, const sheets::MessageArgumentList*,
                          const sheets::MessageArgumentList*, platform::WindowHandle,
                          uint32_t) override {
    shown.push_back(textId);
    return answer;
  }
  int ShowSheetErrorDetailBox(int32_t textId, int32_t, const sheets::MessageArgumentList*,
                              const sheets::MessageArgumentList*, platform::WindowHandle,
                              uint32_t) override {
    shown.push_back(textId);
    return 1;
  }
  std::vector<int32_t> shown;
  int answer = 6;  // IDYES
};

struct PeerSend {
  platform::WindowHandle target;
  platform::WParam wParam;
  uint64_t type;
  // A copy of the bytes, since the span handed to SendCopyData owns nothing and may be gone after
  // the call.
  std::vector<uint8_t> record;
};

class FakePeers final : public PeerSender {
 public:
  // A wrong class name fails the test but still returns an answer. The hook runs before the window
  // is read, so it can make the updater appear within the very search that triggered it.
  platform::WindowHandle FindWindow(const std::string& className) override {
    ++findCalls;
    EXPECT_EQ(className, "ORVYNUpdater");
    if (onFind)
      onFind();
    return updaterWindow;
  }
  // The send is recorded and the hook run before failure is decided, so a failing send still shows
  // in Types(), and a hook can make the current send fail. The hook gets a reference into the
  // vector, which another send from inside it could invalidate.
  std::optional<int64_t> SendCopyData(platform::WindowHandle target, platform::WParam wParam,
                                      uint64_t type, std::span<const uint8_t> record) override {
    sends.push_back({target, wParam, type, std::vector<uint8_t>(record.begin(), record.end())});
    if (onSend)
      onSend(sends.back());
    if (failingTypes.count(type) != 0)
      return std::nullopt;
    return 0;
  }
  std::vector<uint64_t> Types() const {
    std::vector<uint64_t> types;
    for (const PeerSend& send : sends)
      types.push_back(send.type);
    return types;
  }

  platform::WindowHandle updaterWindow = platform::NULL_WINDOW;
  int findCalls = 0;
  std::function<void()> onFind;
  std::vector<PeerSend> sends;
  std::function<void(const PeerSend&)> onSend;
  // Sends of these types reach no window.
  std::set<uint64_t> failingTypes;
};

class FakeProcesses final : public ProcessStarter {
 public:
  // A start is recorded and given the id 4242 even when commandLineError makes it fail. The
  // counter goes up after both lists are filled, so a thread that sees started reach 1 also finds
  // the first entry.
  int StartCommandLine(std::string_view commandLine, pid_t* processId) override {
    commandLines.emplace_back(commandLine);
    startThreads.push_back(std::this_thread::get_id());
    ++started;
    if (processId != nullptr)
      *processId = 4242;
    return commandLineError;
  }
  // Uses the id 4343, which differs from that of a command-line start so that HasEnded can tell
  // them apart. The hook comes after the record and before the error is read, so it can see this
  // start and still change its result.
  int ShellExecute(std::string_view verb, std::string_view file, std::string_view parameters,
                   platform::PromptOwner owner, int showState, pid_t* processId) override {
    shellStarts.push_back(
        {std::string(verb), std::string(file), std::string(parameters), owner, showState});
    if (processId != nullptr)
      *processId = 4343;
    if (onShellExecute)
      onShellExecute();
    return shellError;
  }
  // Only 4343 can be reported as running, and only while updaterEnded is false. Any other id, 4242
  // included, counts as ended.
  bool HasEnded(pid_t processId) override { return processId != 4343 || updaterEnded; }
  std::optional<int> SystemMajorVersion() override { return systemMajor; }
  struct ShellStart {
    std::string verb;
    std::string file;
    std::string parameters;
    platform::PromptOwner owner;
    int showState = -1;
  };
  std::vector<std::string> commandLines;
  std::vector<std::thread::id> startThreads;
  std::atomic<int> started{0};
  std::vector<ShellStart> shellStarts;
  int commandLineError = 0;
  std::optional<int> systemMajor = 6;
  int shellError = 0;
  bool updaterEnded = false;  // whether the started updater (4343) has ended
  std::function<void()> onShellExecute;
};

// A version-check server and a patch server in one: the check's answer, then each download's
// polls in order. Cancels are honoured as the real client honours them: a cancel asked for
// before a download's start is forgotten by the start; one seen while the download runs ends it
// (that poll still reports it running, the next one cancelled); a download that has finished
// stays finished.
class FakePatchClient final : public GamePatchClient {
 public:
  // This setter and the next three drop their value, since no answer of the fake depends on it.
  void SetGameSchemeHttp(int32_t) override {}
  void SetGameVersionCheckPort(int32_t) override {}
  void SetTokenPort(int32_t) override {}
  void SetClientMode(int32_t) override {}
  void SetSessionId(const foundation::Utf8String& id) override { sessionId = id.CStr(); }
  foundation::Utf8String GetSessionId() override {
    return foundation::Utf8String(sessionId.c_str());
  }
  // Keeps the arguments of the latest call only, while inits counts all calls. A null field is
  // stored as empty text, so a test cannot tell the two apart.
  bool Init(int32_t fieldCount, const patch::PatchClientSettings& settings, int32_t count,
            const char (*versions)[patch::EXPANSION_VERSION_SLOT]) override {
    initFields.clear();
    for (int32_t i = 0; i < fieldCount; ++i)
      initFields.emplace_back(settings.fields[i] ? settings.fields[i] : "");
    initVersions.clear();
    for (int32_t i = 0; i < count; ++i)
      initVersions.emplace_back(versions[i]);
    ++inits;
    return initResult;
  }
  // The hook runs first, so it can still change the result, the codes or the patch list. The game
  // counts as up to date only with result 1 and an empty list: result 1 with two patches gives
  // false, which is what leads to downloads.
  int32_t CheckGameVersion(bool& upToDate, const char* bootVersion,
                           int32_t expansionCount) override {
    if (onCheck)
      onCheck();
    checkedBootVersion = bootVersion;
    checkedExpansions = expansionCount;
    for (int code : checkCodes)
      foundation::ErrorCodeStack::Push(code);
    upToDate = checkResult == 1 && result.patchList.empty();
    return checkResult;
  }
  const patch::VersionCheckResult& GameVersionCheckResult() override { return result; }
  // Clears the progress of the previous download and builds the local path from the version, so
  // "2020.02.02" gives "/dl/orvynpatch/game/patch/2020.02.02.patch". The start is counted even
  // when startResult is set to a failure.
  int32_t StartPatchDownload(const patch::PatchListEntry& entry) override {
    download.patchUrl = entry.url;
    download.progress = {};
    download.result.localFilePath = foundation::Utf8String(
        ("/dl/orvynpatch/game/patch/" + std::string(entry.versionName.CStr()) + ".patch").c_str());
    ++downloads;
    cancelAsked = false;
    m_cancelled = false;
    // Replaces whatever the previous download left unread. When eachDownload is empty, polls stays
    // as the test filled it and is used up across downloads.
    if (!eachDownload.empty())
      polls.assign(eachDownload.begin(), eachDownload.end());
    return startResult;
  }
  // Answers 3 for running, 5 for finished and 6 for cancelled. With {3,100}, {3,200}, {5,300} and
  // a cancel after the first poll, the second returns 3 with the byte count still at 100, the
  // third returns 6, and finished stays 0.
  int32_t PollPatchDownload() override {
    ++pollCount;
    // Runs before the cancel flag is looked at, so a cancel asked for in the hook is noticed in
    // this same poll.
    if (onPoll)
      onPoll(pollCount);
    if (m_cancelled) {
      m_cancelled = false;
      cancelAsked = false;
      return 6;
    }
    // With no script left the download reports its end at once. This path does not raise finished,
    // which counts scripted ends only.
    if (polls.empty())
      return 5;
    const auto [result, received] = polls.front();
    // Only a running poll gives way to a cancel; a 5 at the front is still delivered. Clearing the
    // script keeps its final 5 from being reached and counted.
    if (result == 3 && cancelAsked) {
      polls.clear();
      m_cancelled = true;
      return 3;
    }
    polls.pop_front();
    download.progress.bytesReceived = received;
    // The script holds no total, so both numbers are the same: {3, 100} reads as 100 of 100.
    download.progress.contentLength = received;
    if (result == 5)
      ++finished;
    return result;
  }
  bool PatchFileExists() override { return resumed; }
  const patch::PatchDownloadQuery& GetPatchDownload() override { return download; }
  // Only raises the flag; the download ends in the polls that follow. The flag is atomic so that
  // the request may come from a thread other than the polling one.
  void RequestCancel() override {
    ++cancels;
    cancelAsked = true;
  }
  int32_t StartFileCheck(int32_t highest) override {
    fileCheckLimit = highest;
    return 0;
  }
  // Plays one scripted step per call, and an empty queue means the check is over. The step is
  // copied and removed before its hook runs, so the hook can add steps and already sees this
  // step's progress.
  bool StepFileCheck() override {
    if (fileCheckSteps.empty())
      return false;
    const auto step = fileCheckSteps.front();
    fileCheckSteps.pop_front();
    fileCheckDone = step.done;
    fileCheckTotal = step.total;
    if (step.afterStep)
      step.afterStep();
    return step.running;
  }
  void GetFileCheckProgress(uint64_t* done, uint64_t* total) override {
    *done = fileCheckDone;
    *total = fileCheckTotal;
  }
  int32_t GetFileCheckErrorCode() override { return fileCheckError; }
  foundation::Utf8String GetFileCheckErrorFile() override {
    return foundation::Utf8String(fileCheckErrorFile.c_str());
  }

  bool initResult = true;
  int inits = 0;
  std::vector<std::string> initFields;
  std::vector<std::string> initVersions;
  int32_t checkResult = 1;
  std::vector<int> checkCodes;
  std::string checkedBootVersion;
  int32_t checkedExpansions = -1;
  patch::VersionCheckResult result;
  int32_t startResult = 1;
  // Pairs of poll result and bytes received so far, consumed from the front.
  std::deque<std::pair<int32_t, uint64_t>> polls;
  std::function<void(int)> onPoll;  // with the number of the poll, from 1
  int pollCount = 0;
  // When given: the polls of every download, from its start.
  std::vector<std::pair<int32_t, uint64_t>> eachDownload;
  std::function<void()> onCheck;
  bool resumed = false;
  patch::PatchDownloadQuery download;
  int downloads = 0;
  int finished = 0;
  int cancels = 0;
  std::atomic<bool> cancelAsked{false};
  std::string sessionId = "SID-FROM-CHECK";
  struct FileCheckStep {
    bool running;
    uint64_t done;
    uint64_t total;
    std::function<void()> afterStep;
  };
  std::deque<FileCheckStep> fileCheckSteps;
  uint64_t fileCheckDone = 0;
  uint64_t fileCheckTotal = 0;
  int32_t fileCheckLimit = -1;
  int32_t fileCheckError = 0;
  std::string fileCheckErrorFile;

 private:
  bool m_cancelled = false;
};

// Keeps the values in the order of the calls, so a test can follow a change of priority and its
// reversal. Which thread was meant is not recorded.
class FakePriority final : public PriorityControl {
 public:
  void SetProcessPriorityClass(uint32_t priorityClass) override {
    classes.push_back(priorityClass);
  }
  void SetWorkerThreadPriority(foundation::Thread&, int priority) override {
    threadPriorities.push_back(priority);
  }
  std::vector<uint32_t> classes;
  std::vector<int> threadPriorities;
};

// A path as the launcher spells the ones it builds: with forward slashes.
inline std::string Forward(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Fills only the address, version and size; the rest of the entry keeps its defaults.
inline patch::PatchListEntry Entry(const std::string& url, const std::string& version,
                                   uint64_t size) {
  patch::PatchListEntry entry;
  entry.url = foundation::Utf8String(url.c_str());
  entry.versionName = foundation::Utf8String(version.c_str());
  entry.patchSize = size;
  return entry;
}

// Made-up handles that are only compared or recorded by the fakes; they need to differ so that a
// test can tell which window was meant.
inline constexpr platform::WindowHandle LAUNCHER_WINDOW = 0x1001;
inline constexpr platform::WindowHandle UPDATER_WINDOW = 0x2002;

// A machine without Direct3D, as Linux is: the worker's tests see the same machine on both
// systems, whatever graphics a Windows test machine has.
class NoDirect3D final : public GraphicsApi {
 public:
  // Registers its own address for as long as it lives, which is why it cannot be copied. The
  // destructor takes it out again so that no dangling pointer stays behind.
  NoDirect3D() { SetCurrentGraphicsApi(this); }
  ~NoDirect3D() override { SetCurrentGraphicsApi(nullptr); }
  NoDirect3D(const NoDirect3D&) = delete;
  NoDirect3D& operator=(const NoDirect3D&) = delete;

  bool LoadLibrary(const char*) override { return false; }
  void FreeLibrary(const char*) override {}
  bool CreateFactory() override { return false; }
  void ReleaseFactory() override {}
  // The usual DXGI answer for the end of an enumeration, given here at the first index, so that
  // the machine has no adapters at all.
  int32_t EnumAdapter(uint32_t) override { return DXGI_ERROR_NOT_FOUND; }
  bool GetAdapterDescription(uint32_t) override { return false; }
  void ReleaseAdapter(uint32_t) override {}
  int32_t CreateDevice(uint32_t, uint32_t, uint32_t*) override { return DXGI_ERROR_NOT_FOUND; }
  int32_t EnumOutput(uint32_t, uint32_t) override { return DXGI_ERROR_NOT_FOUND; }
  bool GetOutputDescription(uint32_t, uint32_t) override { return false; }
  void ReleaseOutput(uint32_t, uint32_t) override {}
};

class WorkerFixture : public ::testing::Test {
 protected:
  // The work is done here rather than in SetUp, so a derived fixture can override SetUp or
  // TearDown without calling a base version. The worker comes last, once files, paths, version and
  // sheets are in place.
  WorkerFixture() {
    m_root.Write("boot/orvynboot.ver", "2020.01.01.0000.0000");
    m_root.Write("boot/orvynupdater64.exe", "#!/bin/sh\nexit 0\n");
    m_root.Write("game/orvyngame.ver", "2020.01.01.0000.0000");
    m_root.Write("game/orvyn.exe", "game");
    m_root.Write("user/ORVYN_BOOT.cfg", "");
    // Not each of these paths has a file behind it: the DX11, trial and boot programs and
    // ORVYN.cfg are only named. A test that needs one writes it itself.
    LauncherPaths& paths = m_context.Paths();
    paths.modulePath = ToUtf16(m_root / "boot/orvynlauncher64.exe");
    paths.userPath = ToUtf16(m_root / "user");
    paths.updaterSourcePath = ToUtf16(m_root / "boot/orvynupdater64.exe");
    paths.gameExecutable = ToUtf16(m_root / "game/orvyn.exe");
    paths.gameDx11Executable = ToUtf16(m_root / "game/orvyn_dx11.exe");
    paths.trialExecutable = ToUtf16(m_root / "trial/orvyn.exe");
    paths.trialDx11Executable = ToUtf16(m_root / "trial/orvyn_dx11.exe");
    paths.bootExecutable = ToUtf16(m_root / "boot/orvynboot64.exe");
    paths.bootConfigPath = ToUtf16(m_root / "user/ORVYN_BOOT.cfg");
    paths.gameConfigPath = ToUtf16(m_root / "user/ORVYN.cfg");
    m_context.SetCommandLine({m_root / "boot/orvynlauncher64.exe", "//encoded"});
    patch::VersionFiles::Instance().SetBootVersion("2020.01.01.0000.0000");
    m_sheets.Load(1);
    // The stack is shared by the whole process, so codes left by an earlier test would otherwise
    // show up in this one.
    foundation::ErrorCodeStack::Clear();
    m_worker = std::make_unique<LauncherWorker>(Seams());
    m_worker->SetLauncherWindow(LAUNCHER_WINDOW);
  }
  ~WorkerFixture() override {
    // Ends the worker while all the fakes are alive, and before the stack is cleared, so that
    // codes pushed on its way out do not reach the next test.
    m_worker.reset();
    foundation::ErrorCodeStack::Clear();
  }

  // The order must match the fields of LauncherWorkerSeams. The one clock fills two places, so
  // both see the same time.
  LauncherWorkerSeams Seams() {
    return {m_messenger, m_page,  m_boxes, m_peers,   m_processes, m_patchClient,
            m_priority,  m_clock, m_clock, m_context, m_links,     m_estimator};
  }

  // Declared first so that it is registered before any other member is built and withdrawn after
  // all of them are gone.
  NoDirect3D m_graphics;
  TempFolder m_root;
  FakeMessenger m_messenger;
  FakePage m_page;
  FakeBoxes m_boxes;
  FakePeers m_peers;
  FakeProcesses m_processes;
  FakePatchClient m_patchClient;
  FakePriority m_priority;
  platform::ManualClock m_clock{100000, 1000000};
  LauncherContext m_context;
  PeerLinkState m_links;
  // Built from the clock, so it must stay declared after it.
  ProgressEstimator m_estimator{m_clock};
  LauncherSheets m_sheets;
  // Declared last because it depends on the members above it.
  std::unique_ptr<LauncherWorker> m_worker;
};

}  // namespace orvyn::launcher::testing
