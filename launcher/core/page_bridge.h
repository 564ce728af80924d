#pragma once
// What the worker needs of the page side, called on the worker's thread: the page calls it makes
// itself, the two acknowledgement waits, whether the browser is loading, and the flags the page's
// commands set after a login. The launcher window implements it; every flag it answers is one the
// UI thread writes, so the implementation keeps them atomic.
#include <string>

namespace orvyn::launcher {

class PageBridge {
 public:
  virtual ~PageBridge() = default;

  // Queued page calls; each sets the call id it expects as the page-call rules say.
  virtual void SendStartVersionCheck(const std::u16string& object) = 0;
  virtual void SendServiceAgreement(bool upToDate) = 0;
  virtual void SendWarning() = 0;
  virtual void SendExpansionAgreement() = 0;
  // The warning, the expansion agreement and the service agreement ask the player a question
  // that stays open until the page answers it: a page loaded meanwhile is asked it again. The
  // worker forgets the question when it stops waiting for the answer.
  virtual void ForgetQuestion() = 0;
  virtual void SetResumeVersion(const std::u16string& text) = 0;
  // Return once the page acknowledged, or at once while the launcher is closing.
  virtual void WaitForPageAcknowledge() = 0;
  virtual void WaitForResumeAcknowledge() = 0;
  virtual bool IsBrowserBusy() const = 0;

  virtual bool IsTermsAgreed() const = 0;
  virtual bool IsPlayable() const = 0;
  virtual bool IsWarningEnded() const = 0;
  // No expansion agreement is pending.
  virtual bool AreExpansionsAgreed() const = 0;
  // False for an expansion whose licence this sign-in asked for and the player has not accepted
  // (still open, or declined): its updates are neither downloaded nor installed.
  virtual bool IsExpansionLicenceAccepted(int32_t expansion) const = 0;
};

}  // namespace orvyn::launcher
