#pragma once
// The launcher window object: the skinned main window with its browser, and the page bridge in
// both directions. The page's commands arrive through the browser and are carried out here; the
// program's calls to the page are queued here from both threads and leave one at a time on the
// UI thread's 33 ms timer, only after the page's permission, with the pause each asks for; calls
// that carry an id are waited for by the worker until the page acknowledges them. Every call
// reaches the page in the order queued, except that an answer to a request without arguments,
// or a call the same as one waiting, takes the place of the one waiting, so a page that asks
// without end never grows the queue.
#include <atomic>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/browser/browser_host.h"
#include "launcher/core/launcher_context.h"
#include "launcher/core/page_bridge.h"
#include "launcher/core/process_starter.h"
#include "launcher/core/window_messenger.h"
#include "launcher/skin/skinned_window.h"
#include "launcher/window/page_environment.h"
#include "launcher/window/window_base.h"
#include "platform/core/clock.h"
#include "suite/publisher/publisher_addresses.h"

namespace orvyn::launcher {

// Call ids the page acknowledges with "received".
enum PageCallId : uint32_t {
  CALL_ID_VERSION_CHECK = 1,
  CALL_ID_START_DOWNLOAD = 2,
  CALL_ID_START_INSTALL = 3,
  CALL_ID_START_FILE_CHECK = 4,
  CALL_ID_FILE_CHECK_FINISHED = 5,
  CALL_ID_WAIT_PLAY = 6,
  CALL_ID_RESUME_INFO = 9,
  CALL_ID_SERVICE_AGREEMENT = 10,
  CALL_ID_SOFTKEY = 11,
  CALL_ID_EXPANSION_AGREEMENT = 13,
};

// The page to resume after a page load.
enum PageResumeState : uint32_t {
  RESUME_START = 0,
  RESUME_DOWNLOAD = 1,
  RESUME_INSTALL = 2,
  RESUME_WAIT_PLAY = 3,
  RESUME_VERSION_CHECK = 4,
  RESUME_AFTER_EXPANSION_AGREEMENT = 6,
};

enum LauncherPage : int { PAGE_BLANK = 0, PAGE_START = 1, PAGE_LOGIN = 2 };

// The question the worker asked the page and waits for the player to answer.
enum PageQuestion : uint32_t {
  QUESTION_NONE = 0,
  QUESTION_WARNING,
  QUESTION_EXPANSIONS,
  QUESTION_TERMS,
};

inline constexpr size_t PAGE_TEXT_BYTES = 512;  // the start-up texts, with the terminator

struct PendingPageCall {
  std::u16string m_text;
  float m_pauseSeconds = 0.0f;
  // Changes whenever the call is queued or replaced, so the tick that ran it removes only it.
  uint64_t m_sequence = 0;
  // The question the call puts to the page, which counts as asked once the call has run.
  PageQuestion m_question = QUESTION_NONE;
};

struct LauncherWindowSeams {
  BrowserHost& browser;
  WindowMessenger& messenger;
  ProcessStarter& processes;
  LauncherContext& context;
  PageEnvironment& environment;
  suite::PublisherAddresses publisher;
  // The authority the publisher's certificates may chain to besides the system's (tests).
  std::string certificateAuthorityFile;
  platform::Clock& clock;
  platform::Sleeper& sleeper;
  // The wall clock, for the start page's hour.
  std::function<std::time_t()> now;
};

class LauncherWindow final : public WindowBase, public BrowserSite, public PageBridge {
 public:
  LauncherWindow(const LauncherWindowSeams& seams, std::string_view bootVersionText,
                 std::string_view launchModeText);
  ~LauncherWindow() override;
  LauncherWindow(const LauncherWindow&) = delete;
  LauncherWindow& operator=(const LauncherWindow&) = delete;

  // ---- the window --------------------------------------------------------------------------
  bool CreateMainWindow(const std::string& className, const std::string& title) override;
  // The browser in the main window, its agent text and the first page; false with the browser's
  // code on the error stack.
  bool CreateBrowser() override;
  // Makes ahead what CreateBrowser will make first (BrowserHost::Prepare).
  void PrepareBrowser();
  void Shutdown() override;
  void RunMessageLoop() override;
  void RefreshButtons() override;
  bool IsBrowserBusy() const override;
  bool Paint() override;
  int GetDocumentCompleteCount() const override;
  void NavigateA(const std::string& url) override;
  void NavigateW(const std::u16string& url) override;
  platform::WindowHandle Handle() const { return m_hwnd.load(); }
  platform::WindowHandle BrowserHostWindow() const { return m_browserHostWindow; }
  // The main window made elsewhere (tests without a display).
  void AttachWindow(platform::WindowHandle window) { m_hwnd = window; }

  // ---- what the browser reports ------------------------------------------------------------
  void OnPageCommand(const std::u16string& text, uint64_t callBegun) override;
  void OnNewDocument() override;
  // Shows the system error once and ends the launcher: a failure reported again, or another one
  // meanwhile, adds no box.
  void OnNavigateError(const std::u16string& url, int32_t statusCode) override;

  // ---- page commands (UI thread) -----------------------------------------------------------
  // `callBegun`: the program's latest call the page had begun when it sent the command (see
  // BrowserSite::OnPageCommand); an answer counts only when sent after its question's call.
  void DispatchPageCommand(std::u16string_view text, uint64_t callBegun = 0);
  void OnLoginSucceeded(bool startup, const std::u16string& sessionId, int32_t terms,
                        int32_t region, int32_t playable, int32_t maxExpansion);
  void OnLoginFailed(const std::u16string& message);

  // ---- page calls --------------------------------------------------------------------------
  // Runs the call in the page now; false without the page's permission or a page to run it in.
  bool CallPage(const std::u16string& text);
  // Also tells `begun` the call's number before the page can answer it (BrowserHost::RunScript).
  bool CallPage(const std::u16string& text, const std::function<void(uint64_t call)>& begun);
  // Appends the call; an answer to a request without arguments takes the place of the waiting
  // answer of the same page function, and a call the same as a waiting one takes its place.
  void QueuePageCall(const std::u16string& text, float pauseSeconds);
  // One tick of the pacing timer: at most one call leaves. An open question that no page could
  // answer for a while (the browser shows no page of the publisher's and loads none) sends the
  // browser back to the start page, which is asked it again once loaded.
  void SendQueuedPageCalls();
  void WaitForPageAcknowledge() override;
  void WaitForResumeAcknowledge() override;
  void NavigateToPage(int page, uint32_t resumeState);
  void SetResumeVersion(const std::u16string& text) override;

  void SendConfigToPage();
  void SendLoginUrlToPage();
  void SendResumeInfo();
  void SendSoftkeyState(int32_t state);
  void SendServiceReminder();
  void SendStartVersionCheck(const std::u16string& object) override;
  void SendStartDownload(const std::u16string& object);
  void SendDownloadProgress(const std::u16string& object);
  void SendStartInstall(const std::u16string& object);
  void SendInstallProgress(const std::u16string& object);
  void SendWaitPlay(bool forceFocus);
  void SendStartFileCheck(const std::u16string& object);
  void SendFileCheckProgress(const std::u16string& object);
  void SendFileCheckFinished(const std::u16string& object);
  void SendServiceAgreement(bool upToDate) override;
  void SendWarning() override;
  void SendExpansionAgreement() override;
  void ForgetQuestion() override;

  // ---- the login's flags, read by the worker -----------------------------------------------
  bool IsTermsAgreed() const override { return m_termsAgreed.load(); }
  bool IsPlayable() const override { return m_playable.load(); }
  bool IsWarningEnded() const override { return m_warningEnded.load(); }
  bool AreExpansionsAgreed() const override { return m_expansionsAgreed.load(); }
  bool IsExpansionLicenceAccepted(int32_t expansion) const override;

  // ---- state, for the procedure and tests ----------------------------------------------------
  std::vector<PendingPageCall> PendingCalls() const;
  uint32_t ExpectedCallId() const { return m_expectedCallId.load(); }
  uint32_t ReceivedCallId() const { return m_receivedCallId.load(); }
  bool HasPagePermission() const { return m_pagePermission.load(); }
  uint32_t ResumeState() const { return m_resumeState.load(); }
  PageQuestion OpenQuestion() const;
  bool IsResumeAcknowledged() const { return m_resumeAcknowledged.load(); }
  std::string SessionId() const;
  int32_t MaxExpansion() const { return m_maxExpansion.load(); }
  uint32_t Product() const { return m_product.load(); }
  std::string NotAgreedExpansions() const;
  bool IsSteam() const { return m_isSteam; }
  const std::string& BootVersionText() const { return m_bootVersionText; }
  const std::string& LaunchModeText() const { return m_launchModeText; }
  // The page origins that may call and be called.
  std::vector<std::string> PublisherOrigins() const;
  BrowserSettings MakeBrowserSettings();
  std::string StartPageAddress() const;

 private:
  // Queues a call that expects an acknowledgement: the expectation replaces an older one.
  void QueueExpectedCall(const std::u16string& text, float pauseSeconds, uint32_t callId,
                         PageQuestion question = QUESTION_NONE);
  void QueueCallLocked(const std::u16string& text, float pauseSeconds,
                       PageQuestion question = QUESTION_NONE);
  // Opens the question, not yet seen by the page, and queues its call (under m_questionLock).
  void OpenQuestionLocked(PageQuestion question);
  // Queues the open question's call (under m_questionLock).
  void AskQuestionLocked();
  // Asks the open question again, for a page just loaded.
  void AskOpenQuestionAgain();
  // True when the question was the open one, which it is no longer.
  bool CloseQuestion(PageQuestion question);
  // Like CloseQuestion, for an answer: only one the page sent after the open question's call began
  // in the document now shown.
  bool CloseAskedQuestion(PageQuestion question, uint64_t callBegun);
  // The page just loaded, or is about to: it has not seen the open question.
  void MarkQuestionUnseen();
  // The question's call, numbered `call`, is on its way to the page.
  void MarkQuestionAsked(PageQuestion question, uint64_t serial, uint64_t call);
  void WatchOpenQuestion();
  std::u16string ConfigObject();
  // The installed files or the machine may have changed (an update, a file check, a new page):
  // the next configuration answer is built afresh.
  void ForgetConfigAnswer() { m_configAnswerStale = true; }
  // The expansions this sign-in asked the player to agree to, from the not-agreed list.
  std::vector<int32_t> AskedExpansions() const;
  std::u16string TitleLabelText();

  void RunConfig(const std::vector<std::u16string>& tokens);
  void RunLogin(const std::vector<std::u16string>& tokens);
  void RunExpansionAgreement(const std::vector<std::u16string>& tokens, uint64_t callBegun);
  void ApplyPageConfigValue(std::u16string_view key, std::u16string_view value);
  // Not saved: the command that sets it saves once at its end.
  void SetBootConfigValue(foundation::BootConfigKey key, std::u16string_view value);
  void RequestConfigReset();
  void StartTool(const char* programName);
  void StartConfigTool();
  void StartSystemInfoTool();
  void AcceptEula();
  void OpenLink(const std::string& url);
  void RestartStartup();

  LauncherWindowSeams m_seams;
  std::atomic<platform::WindowHandle> m_hwnd{platform::NULL_WINDOW};
  platform::WindowHandle m_browserHostWindow = platform::NULL_WINDOW;
  std::atomic<uint32_t> m_expectedCallId{0};
  std::atomic<uint32_t> m_receivedCallId{0};
  std::atomic<bool> m_pagePermission{false};
  std::atomic<uint32_t> m_resumeState{RESUME_START};
  std::u16string m_resumeVersion;  // under m_lock
  std::string m_bootVersionText;
  std::string m_launchModeText;
  std::deque<PendingPageCall> m_pendingCalls;  // under m_lock
  uint64_t m_lastCallSequence = 0;             // under m_lock
  std::atomic<bool> m_termsAgreed{false};
  std::string m_sessionId;  // under m_lock
  std::atomic<bool> m_resumeAcknowledged{false};
  uint32_t m_pauseRemainingMs = 0;  // UI thread only
  uint32_t m_pauseLastTick = 0;     // UI thread only
  // UI thread only: since when an open question has had no page to answer it.
  std::optional<uint32_t> m_noPageToAnswerSince;
  // UI thread only: the system error of a failed page was shown; the launcher is ending.
  bool m_navigateErrorShown = false;
  std::atomic<bool> m_playable{true};
  std::atomic<bool> m_warningEnded{false};
  bool m_isSteam = false;
  std::atomic<int32_t> m_maxExpansion{-1};
  std::atomic<bool> m_expansionsAgreed{true};
  std::string m_notAgreedExpansions;  // under m_lock
  std::atomic<uint32_t> m_product{0};
  // Taken before m_lock when both are held.
  mutable std::mutex m_questionLock;
  PageQuestion m_openQuestion = QUESTION_NONE;  // under m_questionLock
  bool m_openQuestionUpToDate = false;          // under m_questionLock: the terms' argument
  // Under m_questionLock: the number of the open question's call to the document shown now, 0
  // before it has left for that document.
  uint64_t m_questionCall = 0;
  // Under m_questionLock: changes whenever a question opens or the page is replaced, so the end
  // of a call that ran before then asks nothing.
  uint64_t m_questionSerial = 0;
  mutable std::mutex m_lock;
  // The configuration answer as last built (UI thread only), and what it was built from: a page
  // may ask for it thousands of times a second, and building it reads the version files and
  // probes the graphics.
  std::u16string m_configAnswer;
  uint64_t m_configAnswerGeneration = 0;
  int32_t m_configAnswerMaxExpansion = 0;
  uint32_t m_configAnswerProduct = 0;
  std::atomic<bool> m_configAnswerStale{true};
  SkinnedWindow m_skin;
};

// The process's window object: kinds 0 and 1 make a new one (they are the same window), any
// other kind answers the current one.
LauncherWindow* CreateLauncherWindowObject(int kind, const LauncherWindowSeams& seams,
                                           std::string_view bootVersionText,
                                           std::string_view launchModeText);
LauncherWindow* GetLauncherWindowObject();
void DestroyLauncherWindowObject();

}  // namespace orvyn::launcher
