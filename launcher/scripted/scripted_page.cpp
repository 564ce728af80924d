/*
 * Acts as the publisher's start and login pages: it answers the program's calls with
 * comma-separated commands and keeps a view of what a player would see. Loaded resets the
 * document's state, picks the kind of page and reads the site settings; Run then parses each call,
 * acknowledges it where needed and passes it to Handle on the start page. When the settings hold
 * an `auto` object, the page also acts by itself through Later, which drops work left by a
 * replaced document. Questions enter through Ask and leave through Answered, which holds back the
 * answers until no question is waiting.
 */
#include "launcher/scripted/scripted_page.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/wide_text.h"

namespace orvyn::launcher {
namespace {

constexpr uint32_t SHOWN_POLL_MS = 100;
constexpr const char16_t* SIGN_IN_SERVICE_FAILED =
    u"The sign-in service cannot be reached. Please try again later.";

std::u16string Wide(std::string_view text) {
  return platform::Utf8ToUtf16(text);
}

std::string Narrow(std::u16string_view text) {
  return platform::Utf16ToUtf8(text);
}

// encodeURIComponent
std::string FormValue(std::u16string_view text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  // Works on UTF-8 bytes, taken as unsigned so that the shift below gives an index from 0 to 15.
  // For example, "a b&é" becomes "a%20b%26%C3%A9".
  for (const unsigned char byte : Narrow(text)) {
    const bool kept =
        (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') ||
        std::string_view("-_.!~*'()").find(static_cast<char>(byte)) != std::string_view::npos;
    if (kept) {
      out += static_cast<char>(byte);
    } else {
      out += '%';
      out += HEX[byte >> 4];
      out += HEX[byte & 0xF];
    }
  }
  return out;
}

// Splits at commas, trims spaces and silently skips whatever is not a plain number: "3, x,,12"
// gives 3 and 12. Order and duplicates are kept, and empty text gives an empty list.
std::vector<int64_t> ExpansionNumbers(std::u16string_view text) {
  std::vector<int64_t> numbers;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(u',', start);
    if (end == std::u16string_view::npos)
      end = text.size();
    std::u16string_view part = text.substr(start, end - start);
    while (!part.empty() && part.front() == u' ')
      part.remove_prefix(1);
    while (!part.empty() && part.back() == u' ')
      part.remove_suffix(1);
    // At most nine digits pass, so std::stoll can neither throw nor overflow.
    const bool digits = !part.empty() && part.size() < 10 &&
                        std::all_of(part.begin(), part.end(),
                                    [](char16_t unit) { return unit >= u'0' && unit <= u'9'; });
    if (digits)
      numbers.push_back(std::stoll(Narrow(part)));
    start = end + 1;
  }
  return numbers;
}

std::u16string JoinNumbers(const std::vector<int64_t>& numbers) {
  std::u16string out;
  for (const int64_t number : numbers)
    out += (out.empty() ? u"" : u",") + Wide(std::to_string(number));
  return out;
}

// The permitted characters leave out the comma, so an accepted id cannot add fields to the login
// command it is put into.
bool IsSessionId(std::u16string_view text) {
  return !text.empty() && text.size() <= 255 &&
         std::all_of(text.begin(), text.end(), [](char16_t unit) {
           return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') ||
                  (unit >= u'0' && unit <= u'9') || unit == u'_' || unit == u'-';
         });
}

bool IsWhole(const ScriptObject& object, std::u16string_view key, int64_t highest) {
  // The fallback of -1 makes a missing or non-numeric value fail the range check, where a fallback
  // of 0 would have let it pass.
  const int64_t value = object.Number(key, -1);
  return value >= 0 && value <= highest;
}

// The publisher's answer to a sign-in, as the login page accepts it.
bool IsAcceptedAccount(const ScriptObject& account) {
  return account.Text(u"ok") == u"true" && IsSessionId(account.Text(u"sid")) &&
         IsWhole(account, u"maxex", 255) && IsWhole(account, u"product", 255) &&
         IsWhole(account, u"region", 255) && IsWhole(account, u"playable", 1) &&
         IsWhole(account, u"terms", 1);
}

// Expects an account that passed IsAcceptedAccount, since the texts are inserted as they are. With
// sid abc, maxex 2, product 1, terms 1, region 3 and playable 1 it gives
// "login,auth,ok,0,abc,maxex,2,product,1,startup,terms,1,region,3,playable,1,sid,abc".
std::u16string LoginCommand(const ScriptObject& account) {
  const std::u16string sid = account.Text(u"sid");
  return u"login,auth,ok,0," + sid + u",maxex," + account.Text(u"maxex") + u",product," +
         account.Text(u"product") + u",startup,terms," + account.Text(u"terms") + u",region," +
         account.Text(u"region") + u",playable," + account.Text(u"playable") + u",sid," + sid;
}

// The page's address must end there or go on with a query, so a longer path that merely begins the
// same does not match.
bool IsPageAt(const std::string& address, const std::string& page) {
  return address.compare(0, page.size(), page) == 0 &&
         (address.size() == page.size() || address[page.size()] == '?');
}

}  // namespace

ScriptedPage::ScriptedPage(PageSurface& surface, std::string startPageBase, std::string loginPage)
    : m_surface(surface),
      m_startPageBase(std::move(startPageBase)),
      m_loginPage(std::move(loginPage)) {}

void ScriptedPage::Loaded(const std::string& address) {
  // Makes every action queued through Later for the previous document stale; this must change with
  // each load.
  ++m_document;
  m_address = address;
  // The login page is tested first, so it is still recognised when its address also begins with
  // the start page's base.
  m_kind = IsPageAt(address, m_loginPage)                                     ? Kind::Login
           : address.compare(0, m_startPageBase.size(), m_startPageBase) == 0 ? Kind::Start
                                                                              : Kind::Other;
  // Per-document state starts afresh, but m_autoSignedIn and m_autoCharaCreation are left alone on
  // purpose of their use: each marks an act done once across all the documents this object loads.
  m_hasAuto = false;
  m_auto = AutoAct();
  m_view = PageView();
  m_view.address = Wide(address);
  m_charaCreation = false;
  m_sessionId.clear();
  m_asking = false;
  m_waiting.clear();
  m_answers.clear();
  m_accepted.clear();
  if (m_kind == Kind::Other) {
    m_view.state = "not the publisher's page";
    m_surface.Show(m_view);
    return;
  }
  // Must come before the page starts, because both pages look at m_hasAuto to decide whether to
  // act.
  ReadSiteSettings();
  if (m_kind == Kind::Start)
    StartPage();
  else
    LoginPage();
}

// A script that does not parse as a call is ignored without an acknowledgement. The view is shown
// at the end, so handlers may change m_view without showing it themselves.
void ScriptedPage::Run(const std::u16string& script) {
  const auto call = ParsePageCall(script);
  if (!call)
    return;
  // Every page acknowledges a call that carries an ID before it acts on it; the expansion
  // agreement is acknowledged under its own although it carries none.
  if (call->hasObject && call->object.Has(u"ID"))
    m_surface.Send(u"received," + call->object.Text(u"ID"));
  else if (call->function == u"fromAppExAgree")
    m_surface.Send(u"received,13");
  if (m_kind == Kind::Start)
    Handle(*call);
  else if (m_kind == Kind::Login && call->function == u"fromAppSoftkey")
    m_view.question = call->object.Number(u"state", 0) == 1 ? "on-screen keyboard" : "";
  m_surface.Show(m_view);
}

// Waits for the pause from the settings, or 0 ms without them, and ties the action to the present
// document by its number.
void ScriptedPage::Later(std::function<void()> action) {
  const uint64_t document = m_document;
  m_surface.Later(m_hasAuto ? m_auto.pauseMs : 0, [this, document, action = std::move(action)] {
    // A page's timers go with its document.
    if (document == m_document)
      action();
  });
}

void ScriptedPage::SetView(const std::string& state, const std::u16string* title) {
  m_view.state = state;
  if (title != nullptr)
    m_view.title = *title;
  m_surface.Show(m_view);
}

// Resolves a path against the document's folder. The query is cut off first, since it may hold
// slashes: for a document at /a/login.html?next=/b/c, "api/signin" gives /a/api/signin.
std::string ScriptedPage::Relative(const std::string& path) const {
  const std::string document = m_address.substr(0, m_address.find('?'));
  return document.substr(0, document.rfind('/') + 1) + path;
}

std::u16string ScriptedPage::Language() const {
  const size_t query = m_address.find('?');
  if (query != std::string::npos) {
    const std::string key = "rc_lang=";
    size_t at = m_address.find(key, query);
    // Only a whole parameter name counts. In "?x_rc_lang=de&rc_lang=fr" the first hit follows '_'
    // and is passed over, so the result is fr; an unlisted value falls back to en.
    while (at != std::string::npos && m_address[at - 1] != '?' && m_address[at - 1] != '&')
      at = m_address.find(key, at + 1);
    if (at != std::string::npos) {
      const size_t start = at + key.size();
      const std::string value = m_address.substr(start, m_address.find('&', start) - start);
      for (const char* known : {"ja", "en", "en_gb", "de", "fr"}) {
        if (value == known)
          return Wide(value);
      }
    }
  }
  return u"en";
}

void ScriptedPage::ReadSiteSettings() {
  const SiteAnswer answer = m_surface.Request("GET", Relative("shared/site-config.js"), "");
  if (answer.status != 200)
    return;
  const std::u16string text = Wide(answer.body);
  const size_t at = text.find(u"\"auto\":");
  if (at == std::u16string::npos)
    return;
  // The seven skipped characters are the quoted key and its colon, so parsing begins at the value.
  const auto automatic = ParseScriptObject(std::u16string_view(text).substr(at + 7));
  if (!automatic)
    return;
  m_hasAuto = true;
  m_auto.account = automatic->Text(u"account");
  m_auto.password = automatic->Text(u"password");
  // Bounds the pause to between 0 and ten minutes before the cast, so a negative number cannot
  // turn into a huge delay.
  m_auto.pauseMs =
      static_cast<uint32_t>(std::clamp<int64_t>(automatic->Number(u"pauseMs", 0), 0, 600000));
  // Any other text, or none, means that licences are accepted.
  m_auto.declineLicences = automatic->Text(u"licence") == u"decline";
}

// Sends the opening requests; the page then stays at "loading" until the program's resume
// information, handled in OnResumeInfo, says what to show.
void ScriptedPage::StartPage() {
  SetView("loading");
  m_surface.Send(u"permissionFromApp,1");
  m_surface.Send(u"requestConfig");
  m_surface.Send(u"requestResumeInfo");
}

void ScriptedPage::LoginPage() {
  m_surface.Send(u"permissionFromApp,1");
  SetView("form");
  if (m_hasAuto)
    Later([this] { SignInToPublisher(); });
}

void ScriptedPage::SignInToPublisher() {
  SetView("signing in");
  const std::string body =
      "user=" + FormValue(m_auto.account) + "&password=" + FormValue(m_auto.password);
  const SiteAnswer answer = m_surface.Request("POST", Relative("api/signin"), body);
  // Refused credentials end here with only the view changed; no command goes to the program,
  // unlike the failure below.
  if (answer.status == 401) {
    SetView("credentials refused");
    return;
  }
  std::optional<ScriptObject> account;
  if (answer.status >= 200 && answer.status < 300)
    account = ParseScriptObject(Wide(answer.body));
  if (!account || !IsAcceptedAccount(*account)) {
    // The launcher shows its own box and returns to the start page.
    SetView("service failed");
    m_surface.Send(std::u16string(u"login,auth,ng,err,") + SIGN_IN_SERVICE_FAILED);
    return;
  }
  SetView("signed in");
  m_surface.Send(LoginCommand(*account));
}

void ScriptedPage::Handle(const PageCall& call) {
  const ScriptObject& object = call.object;
  const std::u16string& name = call.function;
  if (name == u"fromAppConfig") {
    m_charaCreation = object.Text(u"characreation") == u"1";
  } else if (name == u"fromAppResumeInfo") {
    OnResumeInfo(object);
  } else if (name == u"fromAppLoginUrl") {
    if (call.text.compare(0, 8, u"https://") == 0) {
      m_surface.GoTo(call.text + (call.text.find(u'?') == std::u16string::npos ? u"?" : u"&") +
                     u"rc_lang=" + Language());
    }
  } else if (name == u"fromAppStartVersionCheck") {
    m_sessionId = object.Text(u"zul_sessid");
    // Only ever turns the mark on: a missing or zero value keeps what fromAppConfig said earlier.
    if (object.Number(u"characreation", 0) == 1)
      m_charaCreation = true;
    m_view.figure = 0;
    const std::u16string title = object.Text(u"versionChecking");
    SetView("checking", &title);
  } else if (name == u"fromAppServiceAgreement") {
    if (object.Has(u"zul_sessid"))
      m_sessionId = object.Text(u"zul_sessid");
    Ask({"terms", [this] { ShowTerms(); }});
  } else if (name == u"fromAppWarn") {
    // The pages leave the warning to the player, also when they act on their own.
    Ask({"warning", [] {}});
  } else if (name == u"fromAppExAgree") {
    AskLicences(object.Text(u"notAgreedExEulas"));
  } else if (name == u"fromAppStartDownload") {
    const std::u16string title = object.Text(u"version");
    SetView("download", &title);
    // Acting alone, a starter account creates its character while the game downloads, once.
    if (m_hasAuto && m_charaCreation && !m_autoCharaCreation) {
      Later([this] {
        // Checked again because a second download call during the pause may have queued the same
        // action.
        if (m_autoCharaCreation)
          return;
        m_autoCharaCreation = true;
        m_surface.Send(u"startCharaCreation");
      });
    }
  } else if (name == u"fromAppDownloadProgress" || name == u"fromAppInstallProgress" ||
             name == u"fromAppFileCheckProgress") {
    const double figure = std::strtod(Narrow(object.Text(u"progress")).c_str(), nullptr);
    // Progress never moves backwards: after 40, a report of 35 or one without a figure still shows
    // 40. The version check and the file check reset it to 0.
    m_view.figure = std::max(m_view.figure, std::clamp(figure, 0.0, 100.0));
    if (object.Has(u"version"))
      m_view.title = object.Text(u"version");
    if (name == u"fromAppDownloadProgress")
      m_view.state = "download";
    else if (name == u"fromAppInstallProgress")
      m_view.state = "install";
  } else if (name == u"fromAppStartInstall") {
    const std::u16string title = object.Text(u"version");
    SetView("install", &title);
  } else if (name == u"fromAppWaitPlay") {
    m_view.figure = 100;
    m_view.title.clear();
    SetView("ready");
    if (!m_hasAuto)
      return;
    // With focus asked for, Play follows after the usual pause; otherwise it waits for the
    // launcher to have been hidden and shown again.
    if (object.Number(u"forceFocus", 0) == 1)
      Later([this] { Play(); });
    else
      PlayWhenShownAgain(false);
  } else if (name == u"fromAppStartFileCheck") {
    m_view.figure = 0;
    SetView("filecheck");
  } else if (name == u"fromAppFinishedFileCheck") {
    SetView("ready");
  } else if (name == u"fromAppSvcRmd") {
    Ask({"reminder", [] {}});
  }
}

void ScriptedPage::OnResumeInfo(const ScriptObject& info) {
  const std::u16string title = info.Text(u"version");
  // A missing state reads as 0 and, like any state not listed, means the home view, the only one
  // from which the automatic sign-in starts.
  switch (info.Number(u"state", 0)) {
    case 1:
      SetView("download", &title);
      return;
    case 2:
      SetView("install", &title);
      return;
    case 3:
      SetView("ready");
      return;
    case 4:
      SetView("checking", &title);
      return;
    case 6:
      SetView("waiting");
      return;
    default:
      SetView("home");
      // Marked only when it happens: a page replaced before its pause ends signs in next time.
      if (m_hasAuto && !m_autoSignedIn) {
        Later([this] {
          // Two resume reports within one pause queue two of these; the first to run sets the mark
          // and the second stops here.
          if (m_autoSignedIn)
            return;
          m_autoSignedIn = true;
          SignIn();
        });
      }
  }
}

void ScriptedPage::SignIn() {
  SetView("waiting");
  m_surface.Send(u"requestLoginUrl");
}

void ScriptedPage::Play() {
  SetView("starting");
  m_surface.Send(u"startPlay");
}

void ScriptedPage::PlayWhenShownAgain(bool hiddenSeen) {
  // Without focus asked, a character-creation client runs and the launcher is hidden: Play waits
  // until it shows again.
  const bool shown = m_surface.IsShown();
  // Needs a hidden poll followed by a shown one. Polls seeing shown, hidden, shown carry
  // hiddenSeen as false, then true, and the third starts Play; a launcher that is never hidden
  // keeps polling until the document changes.
  if (hiddenSeen && shown) {
    Later([this] { Play(); });
    return;
  }
  const uint64_t document = m_document;
  const bool seen = hiddenSeen || !shown;
  // Goes straight to the surface to poll every 100 ms whatever the configured pause is, so it has
  // to make the document check that Later would have made.
  m_surface.Later(SHOWN_POLL_MS, [this, document, seen] {
    if (document == m_document)
      PlayWhenShownAgain(seen);
  });
}

// What the program asks is shown one question at a time, in the order asked; the answers go to
// the program together once nothing is left to ask, as some make it load the page again.
void ScriptedPage::Ask(Question question) {
  if (m_asking) {
    m_waiting.push_back(std::move(question));
    return;
  }
  // Set before show() runs, because a question may be answered inside that very call, and Answered
  // clears the mark.
  m_asking = true;
  m_view.question = question.name;
  m_surface.Show(m_view);
  question.show();
}

// Ends the current question and takes its commands, possibly none. It must run once for each
// question that is to finish; one that is never answered, such as a warning, holds the rest back
// until the next Loaded clears them.
void ScriptedPage::Answered(std::vector<std::u16string> commands) {
  m_answers.insert(m_answers.end(), commands.begin(), commands.end());
  if (!m_waiting.empty()) {
    // Taken out of the queue before it is shown, since showing it may call Answered again and
    // change m_waiting.
    Question next = std::move(m_waiting.front());
    m_waiting.erase(m_waiting.begin());
    m_view.question = next.name;
    m_surface.Show(m_view);
    next.show();
    return;
  }
  m_asking = false;
  m_view.question.clear();
  // The answers are moved aside before sending, so a question raised during a send collects into
  // an empty list and does not disturb this loop.
  const std::vector<std::u16string> answers = std::move(m_answers);
  m_answers.clear();
  for (const std::u16string& answer : answers)
    m_surface.Send(answer);
  SetView("waiting");
}

// Without automatic settings the question simply stays on view.
void ScriptedPage::ShowTerms() {
  if (!m_hasAuto)
    return;
  Later([this] {
    // The publisher keeps the acceptance with the account, so the next sign-in skips the terms.
    if (!m_sessionId.empty())
      m_surface.Request("POST", Relative("api/terms"), "sid=" + FormValue(m_sessionId));
    Answered({u"eulaOk", u"login,svcagr"});
  });
}

void ScriptedPage::AskLicences(const std::u16string& numbersText) {
  const std::vector<int64_t> numbers = ExpansionNumbers(numbersText);
  m_accepted.clear();
  // Sends a single answer for the whole set: with 3 and 5 accepted it is "eulaExOk,3,5", with none
  // accepted plain "eulaExOk".
  auto finish = [this] {
    Answered({m_accepted.empty() ? std::u16string(u"eulaExOk")
                                 : u"eulaExOk," + JoinNumbers(m_accepted)});
  };
  if (numbers.empty()) {
    // Even with nothing to agree to, the answer goes through Ask, so it keeps its place behind
    // earlier questions. It needs no automatic settings, as finish runs as soon as the question is
    // shown.
    Ask({"licence", finish});
    return;
  }
  // Asks one question for each number. The first may be shown at once while the others queue, and
  // m_accepted gathers the results across them.
  for (size_t i = 0; i < numbers.size(); ++i) {
    const int64_t number = numbers[i];
    const bool last = i + 1 == numbers.size();
    Ask({"licence " + std::to_string(number), [this, number, last, finish] {
           if (!m_hasAuto)
             return;
           auto done = [this, number, last, finish](bool accept) {
             if (accept)
               m_accepted.push_back(number);
             // Only the last licence sends the combined answer; the earlier ones pass an empty
             // list, just to let the next question appear.
             if (last)
               finish();
             else
               Answered({});
           };
           if (!m_auto.declineLicences) {
             Later([done] { done(true); });
             return;
           }
           // Declined as the player does: the licence's Decline, then the confirmation's.
           Later([this, number, done] {
             m_view.question = "licence-decline " + std::to_string(number);
             m_surface.Show(m_view);
             Later([done] { done(false); });
           });
         }});
  }
}

}  // namespace orvyn::launcher
