// The page's commands: the table of 30 names and what each does to the configuration, the login
// state, the worker, the tools, links and the page itself.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "launcher/core/launcher_messages.h"
#include "launcher/core/worker_control.h"
#include "launcher/window/launcher_window.h"
#include "launcher/window/page_message_box.h"
#include "launcher/window/page_text_helpers.h"
#include "launcher/window/page_tokens.h"
#include "platform/dialogs/box_styles.h"
#include "platform/process/shell_execute.h"
#include "platform/ui/messages.h"
#include "suite/timeline/timeline.h"

namespace orvyn::launcher {
namespace {

enum PageCommand {
  COMMAND_NONE = 0,
  COMMAND_REQUEST_CONFIG = 1,
  COMMAND_REQUEST_LOGIN_URL,
  COMMAND_LINK,
  COMMAND_CONFIG,
  COMMAND_START_PLAY,
  COMMAND_STOP_DOWNLOAD,
  COMMAND_STOP_INSTALL,
  COMMAND_LOGIN,
  COMMAND_SYSTEM_INFO,
  COMMAND_FILE_CHECK,
  COMMAND_STOP_FILE_CHECK,
  COMMAND_RESET,
  COMMAND_RECEIVED,
  COMMAND_PERMISSION,
  COMMAND_REQUEST_RESUME_INFO,
  COMMAND_EULA_OK,
  COMMAND_EULA_EX_OK,
  COMMAND_SOFTKEY,
  COMMAND_DIALOG_END,
  COMMAND_WARN_END,
  COMMAND_SERVICE_REMINDER,
  COMMAND_REMINDER_END,
  COMMAND_RESTART_STARTUP,
  COMMAND_RETURN_TO_TOP,
  COMMAND_CONFIG_RESET,
  COMMAND_CONFIG_TRANSPORT,
  COMMAND_REQUEST_EXIT,
  COMMAND_FILE_CHECK_START,
  COMMAND_FILE_CHECK_END,
  COMMAND_START_CHARA_CREATION,
};

struct CommandName {
  const char16_t* name;
  PageCommand id;
};

// In the page's own spelling; the first match wins.
constexpr CommandName COMMANDS[] = {
    {u"requestConfig", COMMAND_REQUEST_CONFIG},
    {u"requestLoginUrl", COMMAND_REQUEST_LOGIN_URL},
    {u"link", COMMAND_LINK},
    {u"config", COMMAND_CONFIG},
    {u"startPlay", COMMAND_START_PLAY},
    {u"stopDownload", COMMAND_STOP_DOWNLOAD},
    {u"stopInstall", COMMAND_STOP_INSTALL},
    {u"login", COMMAND_LOGIN},
    {u"systemInfo", COMMAND_SYSTEM_INFO},
    {u"fileCheck", COMMAND_FILE_CHECK},
    {u"stopFileCheck", COMMAND_STOP_FILE_CHECK},
    {u"reset", COMMAND_RESET},
    {u"received", COMMAND_RECEIVED},
    {u"permissionFromApp", COMMAND_PERMISSION},
    {u"requestResumeInfo", COMMAND_REQUEST_RESUME_INFO},
    {u"eulaOk", COMMAND_EULA_OK},
    {u"eulaExOk", COMMAND_EULA_EX_OK},
    {u"softkey", COMMAND_SOFTKEY},
    {u"dialogEnd", COMMAND_DIALOG_END},
    {u"warnend", COMMAND_WARN_END},
    {u"svcrmd", COMMAND_SERVICE_REMINDER},
    {u"rmdend", COMMAND_REMINDER_END},
    {u"restartup", COMMAND_RESTART_STARTUP},
    {u"returntotop", COMMAND_RETURN_TO_TOP},
    {u"configReset", COMMAND_CONFIG_RESET},
    {u"configTransport", COMMAND_CONFIG_TRANSPORT},
    {u"requestExit", COMMAND_REQUEST_EXIT},
    {u"fileCheckStart", COMMAND_FILE_CHECK_START},
    {u"flieCheckEnd", COMMAND_FILE_CHECK_END},
    {u"startCharaCreation", COMMAND_START_CHARA_CREATION},
};

PageCommand FindCommand(std::u16string_view name) {
  for (const CommandName& command : COMMANDS) {
    if (name == command.name)
      return command.id;
  }
  return COMMAND_NONE;
}

// Links are handed to the browser of the system whole; an address beyond this is no link.
constexpr size_t LINK_BYTES_LIMIT = 2048;
constexpr size_t SESSION_ID_CHARS = 255;
constexpr int32_t MAX_EXPANSION_NUMBER = 255;

const std::u16string& TokenAt(const std::vector<std::u16string>& tokens, size_t index) {
  static const std::u16string empty;
  return index < tokens.size() ? tokens[index] : empty;
}

// The address a "link" command names, judged whole as the page sent it: none when it holds a
// control character, a half of a surrogate pair (or the replacement character the bridge puts in
// the place of one), or is longer than a link may be.
std::optional<std::string> PageLinkAddress(std::u16string_view address) {
  for (size_t i = 0; i < address.size(); ++i) {
    const char16_t c = address[i];
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFD || (c >= 0xDC00 && c <= 0xDFFF))
      return std::nullopt;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 == address.size() || address[i + 1] < 0xDC00 || address[i + 1] > 0xDFFF)
        return std::nullopt;
      ++i;
    }
  }
  if (address.size() > LINK_BYTES_LIMIT)
    return std::nullopt;  // no conversion needed to know it is too long
  std::string url = Utf8Of(address);
  if (url.size() > LINK_BYTES_LIMIT)
    return std::nullopt;
  return url;
}

}  // namespace

void LauncherWindow::DispatchPageCommand(std::u16string_view text, uint64_t callBegun) {
  const std::vector<std::u16string> tokens = TokenizePageCommand(text);
  if (tokens.empty())
    return;
  WorkerControl* worker = GetWorkerControl();
  switch (FindCommand(tokens[0])) {
    case COMMAND_REQUEST_CONFIG:
      SendConfigToPage();
      break;
    case COMMAND_REQUEST_LOGIN_URL:
      SendLoginUrlToPage();
      break;
    case COMMAND_LINK: {
      // The address is judged as the page sent it, not as the token it was cut to.
      const std::vector<std::u16string_view> whole = SplitPageCommand(text);
      if (const auto url = PageLinkAddress(whole.size() > 1 ? whole[1] : u""))
        OpenLink(*url);
      break;
    }
    case COMMAND_CONFIG:
      RunConfig(tokens);
      break;
    case COMMAND_START_PLAY:
      if (worker != nullptr)
        worker->RequestPlay();
      break;
    case COMMAND_STOP_DOWNLOAD:
      if (worker != nullptr)
        worker->StopDownload(true);
      break;
    case COMMAND_STOP_INSTALL:
      if (worker != nullptr)
        worker->StopInstall(true);
      break;
    case COMMAND_LOGIN:
      RunLogin(tokens);
      break;
    case COMMAND_SYSTEM_INFO:
      StartSystemInfoTool();
      break;
    case COMMAND_FILE_CHECK:
      if (worker != nullptr)
        worker->SetState(WORKER_FILE_CHECK);
      break;
    case COMMAND_STOP_FILE_CHECK:
      if (worker != nullptr)
        worker->StopFileCheck();
      break;
    case COMMAND_RESET:
    case COMMAND_REMINDER_END:
      NavigateToPage(PAGE_START, RESUME_START);
      break;
    case COMMAND_RECEIVED: {
      const auto id = static_cast<uint32_t>(PageTokenNumber(TokenAt(tokens, 1)));
      m_receivedCallId = id;
      if (id == CALL_ID_RESUME_INFO)
        m_resumeAcknowledged = true;
      break;
    }
    case COMMAND_PERMISSION:
      m_pagePermission = PageTokenNumber(TokenAt(tokens, 1)) != 0;
      break;
    case COMMAND_REQUEST_RESUME_INFO:
      // Every page asks once it is loaded.
      SendResumeInfo();
      AskOpenQuestionAgain();
      break;
    case COMMAND_EULA_OK:
      AcceptEula();
      break;
    case COMMAND_EULA_EX_OK:
      RunExpansionAgreement(tokens, callBegun);
      break;
    case COMMAND_SOFTKEY:
      SendSoftkeyState(PageTokenNumber(TokenAt(tokens, 1)));
      break;
    case COMMAND_WARN_END:
      m_warningEnded = true;
      CloseQuestion(QUESTION_WARNING);
      break;
    case COMMAND_SERVICE_REMINDER:
      SendServiceReminder();
      break;
    case COMMAND_RESTART_STARTUP:
      RestartStartup();
      break;
    case COMMAND_RETURN_TO_TOP:
      NavigateToPage(PAGE_START, m_resumeState.load());
      break;
    case COMMAND_CONFIG_RESET:
      RequestConfigReset();
      break;
    case COMMAND_CONFIG_TRANSPORT:
      StartConfigTool();
      break;
    case COMMAND_REQUEST_EXIT:
      m_seams.environment.ExitProcess(0);
      break;
    case COMMAND_START_CHARA_CREATION:
      if (worker != nullptr)
        worker->StartCharacterCreation();
      break;
    case COMMAND_DIALOG_END:
    case COMMAND_FILE_CHECK_START:
    case COMMAND_FILE_CHECK_END:
    case COMMAND_NONE:
      break;
  }
}

void LauncherWindow::RunConfig(const std::vector<std::u16string>& tokens) {
  // Every token is tried as a key, its successor being its value, so a value spelled like a key
  // is tried as a key as well.
  bool saving = false;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::u16string& key = tokens[i];
    const std::u16string& value = TokenAt(tokens, i + 1);
    if (key == u"dx11enabled") {
      SetBootConfigValue(foundation::BOOT_KEY_DX11_ENABLED, value);
      saving = true;
    } else if (key == u"skip_confirm_expansion_install_dialog_id") {
      SetBootConfigValue(foundation::BOOT_KEY_SKIP_CONFIRM_EXPANSION_INSTALL_DIALOG_ID, value);
      saving = true;
    } else if (key == u"lang" || key == u"region" || key == u"okbutton" || key == u"torrent") {
      ApplyPageConfigValue(key, value);
    }
  }
  // One flushed rewrite of the file for the whole command, however many keys it names: each
  // rewrite holds the window thread, and with it the page, for the disk's time.
  if (saving)
    m_seams.context.SaveBootConfig();
}

void LauncherWindow::ApplyPageConfigValue(std::u16string_view key, std::u16string_view value) {
  LauncherContext& context = m_seams.context;
  if (key == u"lang") {
    uint32_t language = 1;
    if (value == u"ja")
      language = 0;
    else if (value == u"de")
      language = 2;
    else if (value == u"fr")
      language = 3;
    context.SetBootValue(foundation::BOOT_KEY_LANGUAGE, language);
  } else if (key == u"region") {
    context.SetBootValue(foundation::BOOT_KEY_REGION,
                         static_cast<uint32_t>(PageTokenNumber(value)));
  }
  context.ApplyMessageLanguage();
  RefreshButtons();
}

void LauncherWindow::SetBootConfigValue(foundation::BootConfigKey key, std::u16string_view value) {
  m_seams.context.SetBootValue(key, static_cast<uint32_t>(PageTokenNumber(value)));
}

void LauncherWindow::RunLogin(const std::vector<std::u16string>& tokens) {
  LauncherContext& context = m_seams.context;
  WorkerControl* worker = GetWorkerControl();
  context.SetBootValue(foundation::BOOT_KEY_STARTUP_COMPLETED, 1);

  int32_t maxExpansion = 0;
  bool startup = false;
  int32_t terms = 0;
  // A login that names no region keeps the configured one.
  auto region = static_cast<int32_t>(context.BootValue(foundation::BOOT_KEY_REGION));
  int32_t playable = 1;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (maxExpansion == 0 && TokenAt(tokens, i) == u"maxex")
      maxExpansion = std::clamp(PageTokenNumber(TokenAt(tokens, i + 1)), 0, MAX_EXPANSION_NUMBER);
    if (TokenAt(tokens, i) == u"product")
      m_product = static_cast<uint32_t>(PageTokenNumber(TokenAt(tokens, i + 1)));
    if (TokenAt(tokens, i) == u"startup")
      startup = true;
    if (TokenAt(tokens, i) == u"terms")
      terms = PageTokenNumber(TokenAt(tokens, ++i));
    if (TokenAt(tokens, i) == u"region")
      region = PageTokenNumber(TokenAt(tokens, ++i));
    if (TokenAt(tokens, i) == u"playable")
      playable = PageTokenNumber(TokenAt(tokens, ++i));
    if (TokenAt(tokens, i) == u"sid") {
      const std::u16string& sid = TokenAt(tokens, ++i);
      if (worker != nullptr)
        worker->SetSessionId(sid.substr(0, SESSION_ID_CHARS));
    }
  }

  const std::u16string& kind = TokenAt(tokens, 1);
  if (kind == u"svcagr") {
    m_termsAgreed = true;
    CloseQuestion(QUESTION_TERMS);
    NavigateToPage(PAGE_START, m_resumeState.load());
  } else if (kind == u"addex") {
    NavigateToPage(PAGE_START, RESUME_AFTER_EXPANSION_AGREEMENT);
  } else if (kind == u"exregskip") {
    context.SetBootValue(foundation::BOOT_KEY_EX_PACK_NOT_SHOW_AGAIN,
                         static_cast<uint32_t>(m_seams.environment.HighestInstalledExpansion()));
    NavigateToPage(PAGE_START, RESUME_AFTER_EXPANSION_AGREEMENT);
  }

  const std::u16string& outcome = TokenAt(tokens, 2);
  if (outcome == u"ok") {
    m_maxExpansion = maxExpansion;
    OnLoginSucceeded(startup, TokenAt(tokens, 4), terms, region, playable, maxExpansion);
  } else if (outcome == u"ng") {
    OnLoginFailed(TokenAt(tokens, 4));
  }
}

void LauncherWindow::OnLoginSucceeded(bool startup, const std::u16string& sessionId, int32_t terms,
                                      int32_t region, int32_t playable, int32_t maxExpansion) {
  LauncherContext& context = m_seams.context;
  WorkerControl* worker = GetWorkerControl();
  const std::string session = Utf8Of(sessionId);
  {
    const std::lock_guard<std::mutex> lock(m_lock);
    m_sessionId = session;
  }
  suite::RecordTimelineEvent(suite::TIMELINE_LAUNCHER, "signed-in",
                             suite::TimelineDetail("maxex", static_cast<uint64_t>(maxExpansion)) +
                                 " " + suite::TimelineDetail("product", m_product.load()));
  m_seams.environment.SetPatchClientSessionId(session);
  if (worker != nullptr)
    worker->SetRegion(region);
  context.SetBootValue(foundation::BOOT_KEY_REGION, static_cast<uint32_t>(region));
  if (worker != nullptr) {
    worker->SetStartupFlag(startup);
    worker->SetMaxExpansion(maxExpansion);
  }
  if (startup)
    NavigateToPage(PAGE_START, RESUME_VERSION_CHECK);
  m_termsAgreed = terms != 0;
  m_playable = playable != 0;
  if (worker != nullptr)
    worker->SetProduct(m_product.load());
  {
    // Each sign-in asks afresh: a list left from an earlier one (whose bits the player may have
    // agreed to since) must not leave the marker cleared with nothing listed.
    const uint32_t agreed = context.BootValue(foundation::BOOT_KEY_EULA_AGREEMENT_EX_BIT_ARRAY32);
    const std::lock_guard<std::mutex> lock(m_lock);
    m_notAgreedExpansions.clear();
    m_expansionsAgreed = true;
    for (int32_t n = 1; maxExpansion > 0 && m_product.load() == 1 && n <= maxExpansion; ++n) {
      if ((agreed & (1u << ((n - 1) % 32))) != 0)
        continue;
      // The first number written clears the marker; the list is non-empty exactly then.
      if (m_expansionsAgreed.exchange(false))
        m_notAgreedExpansions += std::to_string(n);
      else
        m_notAgreedExpansions += "," + std::to_string(n);
    }
  }
  if (worker != nullptr)
    worker->SetState(WORKER_CHECK_AND_PATCH);
}

void LauncherWindow::OnLoginFailed(const std::u16string& message) {
  PageMessageBox box{message, m_hwnd.load(), platform::MB_OK, platform::IDOK};
  m_seams.messenger.Send(m_hwnd.load(), WM_LAUNCHER_MESSAGE_BOX,
                         reinterpret_cast<platform::WParam>(&box), 0);
  m_seams.messenger.Send(m_hwnd.load(), WM_LAUNCHER_RETURN_TO_START, 0, 0);
}

void LauncherWindow::RunExpansionAgreement(const std::vector<std::u16string>& tokens,
                                           uint64_t callBegun) {
  // An answer counts only for the question the page shows, once: one sent before the question's
  // call began in that page (queued is not asked), before a sign-in or after the first answer
  // records nothing.
  if (!CloseAskedQuestion(QUESTION_EXPANSIONS, callBegun))
    return;
  LauncherContext& context = m_seams.context;
  const std::vector<int32_t> asked = AskedExpansions();
  std::vector<int32_t> acceptedNumbers;
  for (size_t i = 1; i < tokens.size(); ++i) {
    // Only a number the question listed: another one (33 shares expansion 1's bit) names none.
    const int32_t n = PageTokenNumber(tokens[i]);
    if (std::find(asked.begin(), asked.end(), n) != asked.end())
      acceptedNumbers.push_back(n);
  }
  uint32_t agreed = context.BootValue(foundation::BOOT_KEY_EULA_AGREEMENT_EX_BIT_ARRAY32);
  for (const int32_t n : acceptedNumbers)
    agreed |= 1u << ((n - 1) % 32);
  context.SetBootValue(foundation::BOOT_KEY_EULA_AGREEMENT_EX_BIT_ARRAY32, agreed);
  context.SaveBootConfig();
  std::string accepted;
  std::string declined;
  for (const int32_t n : asked) {
    const bool yes =
        std::find(acceptedNumbers.begin(), acceptedNumbers.end(), n) != acceptedNumbers.end();
    std::string& list = yes ? accepted : declined;
    list += (list.empty() ? "" : ",") + std::to_string(n);
  }
  suite::RecordTimelineEvent(
      suite::TIMELINE_LAUNCHER, "licences-answered",
      suite::TimelineDetail("accepted", accepted.empty() ? "none" : accepted) + " " +
          suite::TimelineDetail("declined", declined.empty() ? "none" : declined));
  // The page is on its way out before the worker hears of the answer, so the worker's next call
  // waits for the new page.
  NavigateToPage(PAGE_START, RESUME_AFTER_EXPANSION_AGREEMENT);
  m_expansionsAgreed = true;
}

std::vector<int32_t> LauncherWindow::AskedExpansions() const {
  std::vector<int32_t> asked;
  const std::string list = NotAgreedExpansions();
  for (size_t at = 0; at < list.size();) {
    size_t end = list.find(',', at);
    if (end == std::string::npos)
      end = list.size();
    if (end > at)
      asked.push_back(std::atoi(list.substr(at, end - at).c_str()));
    at = end + 1;
  }
  return asked;
}

bool LauncherWindow::IsExpansionLicenceAccepted(int32_t expansion) const {
  if (expansion < 1)
    return true;
  const std::vector<int32_t> asked = AskedExpansions();
  if (std::find(asked.begin(), asked.end(), expansion) == asked.end())
    return true;
  const uint32_t agreed =
      m_seams.context.BootValue(foundation::BOOT_KEY_EULA_AGREEMENT_EX_BIT_ARRAY32);
  return (agreed & (1u << ((expansion - 1) % 32))) != 0;
}

void LauncherWindow::AcceptEula() {
  LauncherContext& context = m_seams.context;
  context.SetBootValue(foundation::BOOT_KEY_EULA_AGREEMENT_NT, 1);
  context.SetBootValue(foundation::BOOT_KEY_EULA_AGREEMENT, 1);
  const uint32_t agreed = context.BootValue(foundation::BOOT_KEY_EULA_AGREEMENT_EX_BIT_ARRAY32);
  // The terms cover the installed expansions, but not one whose own licence this sign-in asks
  // for: that bit is the player's answer to the licence alone.
  uint32_t asked = 0;
  for (const int32_t n : AskedExpansions())
    asked |= 1u << ((n - 1) % 32);
  context.SetBootValue(foundation::BOOT_KEY_EULA_AGREEMENT_EX_BIT_ARRAY32,
                       agreed | (m_seams.environment.InstalledExpansionMask() & ~asked));
  context.SaveBootConfig();
}

void LauncherWindow::RequestConfigReset() {
  m_seams.context.SetBootValue(foundation::BOOT_KEY_CONFIG_RESET, 1);
}

void LauncherWindow::RestartStartup() {
  m_seams.context.SetBootValue(foundation::BOOT_KEY_STARTUP_COMPLETED, 0);
  NavigateToPage(PAGE_START, RESUME_START);
}

void LauncherWindow::StartTool(const char* programName) {
  m_seams.context.SaveBootConfig();
  const std::string folder = m_seams.environment.LauncherFolder();
  if (folder.empty())
    return;
  // The program alone, quoted: a folder with blanks stays one path, and no shorter path that
  // the blanks cut off is ever tried in its place. A start of its own (not the shell's) runs
  // the tool at normal priority whatever the launcher runs at.
  const std::string path = folder + "/" + programName;
  m_seams.processes.StartCommandLine("\"" + path + "\"", nullptr);
}

void LauncherWindow::StartSystemInfoTool() {
  StartTool("orvynsysinfo64.exe");
}

void LauncherWindow::StartConfigTool() {
  StartTool("orvynconfig64.exe");
}

void LauncherWindow::OpenLink(const std::string& url) {
  std::string target = url;
  if (m_isSteam && (url == m_seams.publisher.AccountManagementPage() ||
                    url == m_seams.publisher.AccountShortLink())) {
    target = m_seams.publisher.AccountManagementPageForSteam();
  }
  // Only web links leave the launcher: never a file, a program or another scheme.
  if (!platform::IsOpenableLink(target))
    return;
  suite::RecordTimelineEvent(suite::TIMELINE_LAUNCHER, "link-opened");
  m_seams.processes.ShellExecute("open", target, "", {}, platform::SW_SHOW, nullptr);
}

}  // namespace orvyn::launcher
