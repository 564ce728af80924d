// The program's calls to the page: their exact texts, the queue that paces them, the permission
// rule, the acknowledgements and the page navigation.
#include "foundation/errors/error_code_stack.h"
#include "launcher/browser/bridge_rules.h"
#include "launcher/core/installed_versions.h"
#include "launcher/core/launcher_messages.h"
#include "launcher/core/page_text.h"
#include "launcher/core/peer_link_state.h"
#include "launcher/core/worker_control.h"
#include "launcher/window/launcher_window.h"
#include "launcher/window/page_text_helpers.h"
#include "platform/dialogs/box_styles.h"
#include "suite/messaging/message_box_request.h"
#include "suite/timeline/timeline.h"

namespace orvyn::launcher {
namespace {

constexpr uint32_t ACKNOWLEDGE_POLL_MS = 50;
// How long an open question may go on with no page of the publisher's shown or on its way.
constexpr uint32_t NO_PAGE_TO_ANSWER_MS = 10000;
constexpr int32_t MSG_VERSION_UPDATE_FAILED = 11000;
constexpr int32_t MSG_LAUNCHER_ERROR_CAPTION = 407;

std::u16string Call(const char16_t* name, const std::u16string& argument) {
  return std::u16string(name) + u"( " + argument + u" )";
}

// The page function a call runs: calls of one function are of one kind.
std::u16string_view CallKind(std::u16string_view text) {
  return text.substr(0, text.find(u'('));
}

// Answers to page requests that take no arguments: each carries the launcher's state as it is
// when queued, so a newer one holds everything a waiting one would have told the page.
bool AnswersAnyAskingAlike(std::u16string_view kind) {
  static constexpr std::u16string_view KINDS[] = {u"fromAppConfig", u"fromAppLoginUrl",
                                                  u"fromAppResumeInfo", u"fromAppSvcRmd"};
  for (const std::u16string_view answer : KINDS) {
    if (kind == answer)
      return true;
  }
  return false;
}

}  // namespace

bool LauncherWindow::CallPage(const std::u16string& text) {
  if (!m_pagePermission.load())
    return false;
  return m_seams.browser.RunScript(text + u";");
}

bool LauncherWindow::CallPage(const std::u16string& text,
                              const std::function<void(uint64_t call)>& begun) {
  if (!m_pagePermission.load())
    return false;
  return m_seams.browser.RunScript(text + u";", begun);
}

void LauncherWindow::QueuePageCall(const std::u16string& text, float pauseSeconds) {
  const std::lock_guard<std::mutex> lock(m_lock);
  QueueCallLocked(text, pauseSeconds);
}

void LauncherWindow::QueueExpectedCall(const std::u16string& text, float pauseSeconds,
                                       uint32_t callId, PageQuestion question) {
  const std::lock_guard<std::mutex> lock(m_lock);
  m_expectedCallId = callId;
  m_receivedCallId = 0;
  QueueCallLocked(text, pauseSeconds, question);
}

void LauncherWindow::QueueCallLocked(const std::u16string& text, float pauseSeconds,
                                     PageQuestion question) {
  // A page that asks without end must not grow the queue: a newer answer of that sort, or a
  // call the same as one still waiting (a question asked again of a page that loaded twice),
  // takes the waiting one's place, so it leaves no later than it would have and in the same
  // order among the others. Every other call reaches the page.
  const std::u16string_view kind = CallKind(text);
  const bool answer = AnswersAnyAskingAlike(kind);
  for (PendingPageCall& waiting : m_pendingCalls) {
    if (answer ? CallKind(waiting.m_text) == kind : waiting.m_text == text) {
      waiting = {text, pauseSeconds, ++m_lastCallSequence, question};
      return;
    }
  }
  m_pendingCalls.push_back({text, pauseSeconds, ++m_lastCallSequence, question});
}

void LauncherWindow::SendQueuedPageCalls() {
  WatchOpenQuestion();
  if (m_pauseRemainingMs != 0) {
    const uint32_t now = m_seams.clock.TickCount();
    uint32_t elapsed = now - m_pauseLastTick;
    if (elapsed == 0)
      elapsed = 1;
    m_seams.sleeper.SleepMs(1);
    m_pauseRemainingMs = m_pauseRemainingMs > elapsed ? m_pauseRemainingMs - elapsed : 0;
    m_pauseLastTick = m_seams.clock.TickCount();
  }
  if (m_pauseRemainingMs != 0 || IsBrowserBusy())
    return;
  PendingPageCall front;
  {
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_pendingCalls.empty())
      return;
    front = m_pendingCalls.front();
  }
  m_seams.sleeper.SleepMs(1);
  // A question is asked by its call, not when queued: an answer the page sends once the call has
  // begun in it (from inside the call or any time later) is one to it, an answer it sent before is
  // not.
  const PageQuestion question = front.m_question;
  uint64_t serial = 0;
  if (question != QUESTION_NONE) {
    const std::lock_guard<std::mutex> lock(m_questionLock);
    serial = m_questionSerial;
  }
  const bool ran = question == QUESTION_NONE
                       ? CallPage(front.m_text)
                       : CallPage(front.m_text, [this, question, serial](uint64_t call) {
                           MarkQuestionAsked(question, serial, call);
                         });
  m_seams.sleeper.SleepMs(1);
  if (!ran)
    return;  // no permission yet: it leaves first once there is
  m_pauseRemainingMs = static_cast<uint32_t>(front.m_pauseSeconds * 1000.0f);
  m_pauseLastTick = m_seams.clock.TickCount();
  const std::lock_guard<std::mutex> lock(m_lock);
  // Only this tick removes calls, so the front is still where the one that ran was; a newer call
  // of its kind that took its place meanwhile stays for the next tick.
  if (!m_pendingCalls.empty() && m_pendingCalls.front().m_sequence == front.m_sequence)
    m_pendingCalls.pop_front();
}

void LauncherWindow::WatchOpenQuestion() {
  // The page left for a document that is not the publisher's (which can neither be asked nor
  // answer) and loads nothing: no answer would come until the player closes the launcher. The
  // start page, once loaded, is asked the question again, as any page of the publisher's loaded
  // meanwhile would be.
  const bool waiting = OpenQuestion() != QUESTION_NONE && !IsBrowserBusy();
  const std::u16string shown = waiting ? m_seams.browser.ShownAddress() : u"";
  if (!waiting || IsPublisherDocument(Utf8Of(shown), PublisherOrigins())) {
    m_noPageToAnswerSince.reset();
    return;
  }
  const uint32_t now = m_seams.clock.TickCount();
  if (!m_noPageToAnswerSince) {
    m_noPageToAnswerSince = now;
    return;
  }
  if (now - *m_noPageToAnswerSince < NO_PAGE_TO_ANSWER_MS)
    return;
  m_noPageToAnswerSince.reset();
  suite::RecordTimelineEvent(suite::TIMELINE_LAUNCHER, "start-page-again",
                             suite::TimelineDetail("question", "no-page"));
  NavigateToPage(PAGE_START, m_resumeState.load());
}

void LauncherWindow::WaitForPageAcknowledge() {
  while (m_receivedCallId.load() != m_expectedCallId.load() && !IsLauncherEnding())
    m_seams.sleeper.SleepMs(ACKNOWLEDGE_POLL_MS);
  m_expectedCallId = 0;
  m_receivedCallId = 0;
}

void LauncherWindow::WaitForResumeAcknowledge() {
  while (!m_resumeAcknowledged.load() && !IsLauncherEnding())
    m_seams.sleeper.SleepMs(ACKNOWLEDGE_POLL_MS);
}

void LauncherWindow::NavigateToPage(int page, uint32_t resumeState) {
  MarkQuestionUnseen();
  ForgetConfigAnswer();
  m_resumeState = resumeState;
  m_resumeAcknowledged = false;
  switch (page) {
    case PAGE_BLANK:
      NavigateA("about:blank");
      return;
    case PAGE_START:
      NavigateA(StartPageAddress());
      return;
    case PAGE_LOGIN:
      NavigateA(m_seams.publisher.LoginPage());
      return;
    default: {
      suite::MessageBoxRequest request(MSG_VERSION_UPDATE_FAILED, MSG_LAUNCHER_ERROR_CAPTION,
                                       nullptr, nullptr, m_hwnd.load(), platform::MB_OK,
                                       platform::IDOK);
      m_seams.messenger.Send(m_hwnd.load(), WM_LAUNCHER_ERROR_BOX_REQUEST,
                             reinterpret_cast<platform::WParam>(&request), 0);
      return;
    }
  }
}

void LauncherWindow::SetResumeVersion(const std::u16string& text) {
  const std::lock_guard<std::mutex> lock(m_lock);
  m_resumeVersion = text.substr(0, PAGE_TEXT_BYTES - 1);
}

std::u16string LauncherWindow::ConfigObject() {
  LauncherContext& context = m_seams.context;
  const uint32_t language = context.BootValue(foundation::BOOT_KEY_LANGUAGE);
  static const char16_t* const LANGUAGE_CODES[] = {u"ja", u"en", u"de", u"fr"};
  uint32_t region = context.BootValue(foundation::BOOT_KEY_REGION);
  if (region >= 4)
    region = 2;
  m_seams.environment.SetPatchClientRegion(static_cast<int32_t>(region));
  const uint32_t installed = m_seams.environment.InstalledExpansionMask();
  const uint32_t agreedExpansions =
      context.BootValue(foundation::BOOT_KEY_EULA_AGREEMENT_EX_BIT_ARRAY32);
  uint32_t eula = context.BootValue(foundation::BOOT_KEY_EULA_AGREEMENT);
  if ((installed & ~agreedExpansions) != 0)
    eula = 0;
  std::string installedList;
  for (int n = 1; n <= 32; ++n) {
    if ((installed & (1u << (n - 1))) != 0) {
      if (!installedList.empty())
        installedList += ",";
      installedList += std::to_string(n);
    }
  }
  const bool characterCreation =
      m_seams.environment.TrialClientExists() && m_product.load() == 0 &&
      context.BootValue(foundation::BOOT_KEY_STARTUP_CHARA_CREATION) != 2;

  std::u16string object = u"lang:\"";
  object += language <= 3 ? LANGUAGE_CODES[language] : u"en";
  object += u"\",region:";
  AppendNumber(object, region);
  object += u",eula:";
  AppendNumber(object, eula);
  object += u",startup:";
  AppendNumber(object, context.BootValue(foundation::BOOT_KEY_STARTUP_COMPLETED));
  object += u",issteam:";
  AppendNumber(object, m_isSteam ? 1 : 0);
  object += u",query:\"";
  AppendScriptText(object, m_launchModeText);
  object += u"\",ver:\"";
  AppendScriptText(object, m_bootVersionText);
  object += u'(';
  AppendScriptText(object, m_seams.environment.BuildRevision());
  object += u")\",skip_confirm_expansion_install_dialog:\"";
  AppendNumber(object,
               context.BootValue(foundation::BOOT_KEY_SKIP_CONFIRM_EXPANSION_INSTALL_DIALOG_ID));
  object += u"\",  installedExVersions:\"";
  AppendScriptText(object, installedList);
  object += u"\",  dx11available:\"";
  object += m_seams.environment.IsDx11Available() ? u"1" : u"0";
  object += u"\",  dx11enabled:\"";
  AppendNumber(object, m_seams.environment.IsDx11Enabled() ? 1 : 0);
  object += u"\",maxex:\"";
  AppendNumber(object, m_maxExpansion.load());
  object += u"\",characreation:\"";
  AppendNumber(object, characterCreation ? 1 : 0);
  object += u'"';
  return object;
}

void LauncherWindow::SendConfigToPage() {
  const uint64_t generation = m_seams.context.BootGeneration();
  const int32_t maxExpansion = m_maxExpansion.load();
  const uint32_t product = m_product.load();
  // The flag is taken before the build, so a change meanwhile is built into the next answer.
  if (m_configAnswerStale.exchange(false) || generation != m_configAnswerGeneration ||
      maxExpansion != m_configAnswerMaxExpansion || product != m_configAnswerProduct) {
    m_configAnswerGeneration = generation;
    m_configAnswerMaxExpansion = maxExpansion;
    m_configAnswerProduct = product;
    m_configAnswer = u"fromAppConfig( {" + ConfigObject() + u"} )";
  }
  QueuePageCall(m_configAnswer, 0.0f);
}

void LauncherWindow::SendLoginUrlToPage() {
  std::u16string text = u"fromAppLoginUrl( '";
  AppendScriptText(text, m_seams.publisher.LoginPage());
  text += u"' )";
  QueuePageCall(text, 0.0f);
}

void LauncherWindow::SendResumeInfo() {
  const uint32_t state = m_resumeState.load();
  std::u16string text = u"fromAppResumeInfo( {state:";
  AppendNumber(text, state);
  if (state == RESUME_DOWNLOAD || state == RESUME_INSTALL || state == RESUME_VERSION_CHECK) {
    text += u",version:\"";
    std::u16string version;
    {
      const std::lock_guard<std::mutex> lock(m_lock);
      version = m_resumeVersion;
    }
    AppendScriptString(text, version);
    text += u'"';
  }
  text += u",ID:";
  AppendNumber(text, CALL_ID_RESUME_INFO);
  text += u"} )";
  QueueExpectedCall(text, state != RESUME_START ? 2.0f : 0.0f, CALL_ID_RESUME_INFO);
}

void LauncherWindow::SendSoftkeyState(int32_t state) {
  std::u16string text = u"fromAppSoftkey( {state:";
  AppendNumber(text, state);
  text += u",ID:";
  AppendNumber(text, CALL_ID_SOFTKEY);
  text += u"} )";
  QueueExpectedCall(text, 0.0f, CALL_ID_SOFTKEY);
}

void LauncherWindow::SendServiceReminder() {
  std::u16string text = u"fromAppSvcRmd( {region:";
  AppendNumber(text, m_seams.context.BootValue(foundation::BOOT_KEY_REGION));
  text += u"} )";
  QueuePageCall(text, 0.0f);
}

void LauncherWindow::SendStartVersionCheck(const std::u16string& object) {
  ForgetConfigAnswer();
  m_resumeState = RESUME_VERSION_CHECK;
  QueueExpectedCall(Call(u"fromAppStartVersionCheck", object), 1.0f, CALL_ID_VERSION_CHECK);
}

void LauncherWindow::SendStartDownload(const std::u16string& object) {
  ForgetConfigAnswer();
  m_resumeState = RESUME_DOWNLOAD;
  QueueExpectedCall(Call(u"fromAppStartDownload", object), 1.0f, CALL_ID_START_DOWNLOAD);
}

void LauncherWindow::SendDownloadProgress(const std::u16string& object) {
  QueuePageCall(Call(u"fromAppDownloadProgress", object), 0.0f);
}

void LauncherWindow::SendStartInstall(const std::u16string& object) {
  ForgetConfigAnswer();
  m_resumeState = RESUME_INSTALL;
  QueueExpectedCall(Call(u"fromAppStartInstall", object), 1.0f, CALL_ID_START_INSTALL);
}

void LauncherWindow::SendInstallProgress(const std::u16string& object) {
  QueuePageCall(Call(u"fromAppInstallProgress", object), 0.0f);
}

void LauncherWindow::SendWaitPlay(bool forceFocus) {
  ForgetConfigAnswer();
  m_resumeState = RESUME_WAIT_PLAY;
  std::u16string text = u"fromAppWaitPlay( {forceFocus:";
  AppendNumber(text, forceFocus ? 1 : 0);
  text += u",ID:";
  AppendNumber(text, CALL_ID_WAIT_PLAY);
  text += u"} )";
  QueueExpectedCall(text, 2.0f, CALL_ID_WAIT_PLAY);
}

void LauncherWindow::SendStartFileCheck(const std::u16string& object) {
  ForgetConfigAnswer();
  QueueExpectedCall(Call(u"fromAppStartFileCheck", object), 1.0f, CALL_ID_START_FILE_CHECK);
}

void LauncherWindow::SendFileCheckProgress(const std::u16string& object) {
  QueuePageCall(Call(u"fromAppFileCheckProgress", object), 0.0f);
}

void LauncherWindow::SendFileCheckFinished(const std::u16string& object) {
  ForgetConfigAnswer();
  QueueExpectedCall(Call(u"fromAppFinishedFileCheck", object), 0.0f, CALL_ID_FILE_CHECK_FINISHED);
}

void LauncherWindow::SendServiceAgreement(bool upToDate) {
  const std::lock_guard<std::mutex> question(m_questionLock);
  m_openQuestionUpToDate = upToDate;
  OpenQuestionLocked(QUESTION_TERMS);
}

void LauncherWindow::SendWarning() {
  const std::lock_guard<std::mutex> question(m_questionLock);
  m_warningEnded = false;
  OpenQuestionLocked(QUESTION_WARNING);
}

void LauncherWindow::SendExpansionAgreement() {
  const std::lock_guard<std::mutex> question(m_questionLock);
  OpenQuestionLocked(QUESTION_EXPANSIONS);
}

void LauncherWindow::OpenQuestionLocked(PageQuestion question) {
  m_openQuestion = question;
  m_questionCall = 0;
  ++m_questionSerial;
  AskQuestionLocked();
}

void LauncherWindow::AskQuestionLocked() {
  switch (m_openQuestion) {
    case QUESTION_TERMS: {
      m_resumeState = m_openQuestionUpToDate ? RESUME_WAIT_PLAY : RESUME_DOWNLOAD;
      std::u16string text = u"fromAppServiceAgreement( {zul_sessid:\"";
      AppendScriptText(text, SessionId());
      text += u"\",ID:";
      AppendNumber(text, CALL_ID_SERVICE_AGREEMENT);
      text += u"} )";
      QueueExpectedCall(text, 0.0f, CALL_ID_SERVICE_AGREEMENT, QUESTION_TERMS);
      return;
    }
    case QUESTION_WARNING: {
      std::u16string text = u"fromAppWarn( {zul_sessid:\"";
      AppendScriptText(text, SessionId());
      text += u"\",region:";
      AppendNumber(text, m_seams.context.BootValue(foundation::BOOT_KEY_REGION));
      text += u"} )";
      const std::lock_guard<std::mutex> lock(m_lock);
      QueueCallLocked(text, 0.0f, QUESTION_WARNING);
      return;
    }
    case QUESTION_EXPANSIONS: {
      std::u16string text = u"fromAppExAgree( {notAgreedExEulas:\"";
      AppendScriptText(text, NotAgreedExpansions());
      text += u"\"} )";
      QueueExpectedCall(text, 0.0f, CALL_ID_EXPANSION_AGREEMENT, QUESTION_EXPANSIONS);
      return;
    }
    case QUESTION_NONE:
      return;
  }
}

void LauncherWindow::AskOpenQuestionAgain() {
  // A page loaded while a question was open never saw it, or lost it with the page before: the
  // worker waits for its answer whatever page shows now.
  const std::lock_guard<std::mutex> question(m_questionLock);
  m_questionCall = 0;
  ++m_questionSerial;
  AskQuestionLocked();
}

bool LauncherWindow::CloseQuestion(PageQuestion question) {
  const std::lock_guard<std::mutex> lock(m_questionLock);
  if (m_openQuestion != question)
    return false;
  m_openQuestion = QUESTION_NONE;
  return true;
}

bool LauncherWindow::CloseAskedQuestion(PageQuestion question, uint64_t callBegun) {
  const std::lock_guard<std::mutex> lock(m_questionLock);
  if (m_openQuestion != question || m_questionCall == 0 || callBegun < m_questionCall)
    return false;
  m_openQuestion = QUESTION_NONE;
  return true;
}

void LauncherWindow::MarkQuestionUnseen() {
  const std::lock_guard<std::mutex> lock(m_questionLock);
  m_questionCall = 0;
  ++m_questionSerial;
}

void LauncherWindow::MarkQuestionAsked(PageQuestion question, uint64_t serial, uint64_t call) {
  // A call of a question answered or replaced since it was queued, or queued for a page replaced
  // since, asks nothing.
  const std::lock_guard<std::mutex> lock(m_questionLock);
  if (m_openQuestion == question && m_questionSerial == serial)
    m_questionCall = call;
}

void LauncherWindow::ForgetQuestion() {
  const std::lock_guard<std::mutex> lock(m_questionLock);
  m_openQuestion = QUESTION_NONE;
}

PageQuestion LauncherWindow::OpenQuestion() const {
  const std::lock_guard<std::mutex> lock(m_questionLock);
  return m_openQuestion;
}

}  // namespace orvyn::launcher
