#pragma once
// The publisher's start and login pages played without a browser engine, as their scripts act
// when the publisher runs them on their own (--auto-act): the start page asks for the launcher's
// state and signs in, the login page signs the demo account in against the publisher, the
// questions are answered, the game is started once it may be. Commands go out through the page's
// window.external.user; the program's calls come in as their script texts.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "launcher/scripted/script_values.h"

namespace orvyn::launcher {

// What the page shows, for the stand-in page area.
struct PageView {
  std::u16string address;
  std::string state = "loading";
  std::u16string title;
  double figure = 0.0;
  std::string question;
};

// The publisher's answer to one of the page's own requests; status 0 when none came.
struct SiteAnswer {
  int status = 0;
  std::string body;
};

// What the page's script reaches outside itself.
class PageSurface {
 public:
  virtual ~PageSurface() = default;
  // window.external.user(command)
  virtual void Send(const std::u16string& command) = 0;
  // setTimeout on the page: the action runs later on the page's thread, never within this call.
  virtual void Later(uint32_t delayMs, std::function<void()> action) = 0;
  // window.location.href = address
  virtual void GoTo(const std::u16string& address) = 0;
  // A request to the page's own origin (GET without a body, else a form POST).
  virtual SiteAnswer Request(const std::string& method, const std::string& url,
                             const std::string& formBody) = 0;
  // The document is visible (the launcher window is shown).
  virtual bool IsShown() const = 0;
  virtual void Show(const PageView&) {}
};

// The publisher's demo run of its pages: the account signed in and how the pages answer.
struct AutoAct {
  std::u16string account;
  std::u16string password;
  uint32_t pauseMs = 0;
  bool declineLicences = false;
};

class ScriptedPage {
 public:
  // The start page's address begins with `startPageBase`; the login page is `loginPage`.
  ScriptedPage(PageSurface& surface, std::string startPageBase, std::string loginPage);

  // A document finished loading at this address. The page reads the publisher's site settings
  // (site-config.js beside it) and starts as its script does.
  void Loaded(const std::string& address);
  // The program runs a call in the page.
  void Run(const std::u16string& script);

  const PageView& View() const { return m_view; }

 private:
  enum class Kind { Other, Start, Login };
  struct Question {
    std::string name;
    std::function<void()> show;
  };

  void Later(std::function<void()> action);
  void SetView(const std::string& state, const std::u16string* title = nullptr);
  std::string Relative(const std::string& path) const;
  std::u16string Language() const;
  void ReadSiteSettings();

  void StartPage();
  void LoginPage();
  void SignInToPublisher();
  void Handle(const PageCall& call);

  void OnResumeInfo(const ScriptObject& info);
  void SignIn();
  void Play();
  void PlayWhenShownAgain(bool hiddenSeen);

  void Ask(Question question);
  void Answered(std::vector<std::u16string> commands);
  void ShowTerms();
  void AskLicences(const std::u16string& numbers);

  PageSurface& m_surface;
  const std::string m_startPageBase;
  const std::string m_loginPage;

  // Kept across the page's documents, as the pages keep them in the session's storage.
  bool m_autoSignedIn = false;
  bool m_autoCharaCreation = false;

  // The document's own.
  uint64_t m_document = 0;
  Kind m_kind = Kind::Other;
  std::string m_address;
  bool m_hasAuto = false;
  AutoAct m_auto;
  PageView m_view;
  bool m_charaCreation = false;
  std::u16string m_sessionId;
  bool m_asking = false;
  std::vector<Question> m_waiting;
  std::vector<std::u16string> m_answers;
  std::vector<int64_t> m_accepted;
};

}  // namespace orvyn::launcher
