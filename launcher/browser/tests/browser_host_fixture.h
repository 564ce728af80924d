#pragma once
// A system's browser host made in a shown parent window under a display, heard by a site that
// records what it is told, and closed with the test: the steps every host test takes whatever the
// engine behind it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "launcher/browser/browser_host.h"
#include "launcher/browser/tests/browser_parent.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"

namespace orvyn::launcher::testing {

class RecordingSite final : public BrowserSite {
 public:
  void OnPageCommand(const std::u16string& text, uint64_t callBegun) override {
    commands.push_back(text);
    callsBegun.push_back(callBegun);
  }
  void OnNewDocument() override { ++newDocuments; }
  void OnNavigateError(const std::u16string& url, int32_t status) override {
    errors.push_back({url, status});
  }
  struct Error {
    std::u16string url;
    int32_t status;
  };
  std::vector<std::u16string> commands;
  // Beside each command, the call the host says the page had begun when it sent it.
  std::vector<uint64_t> callsBegun;
  int newDocuments = 0;
  std::vector<Error> errors;
};

// True once `done` holds, serving the program's loop meanwhile, within `ms`.
inline bool WaitFor(const std::function<bool()>& done, uint32_t ms = 15000) {
  return platform::WaitWhileServing(done, ms, platform::ServeDuringWait::kEverything);
}

// Navigates the host and waits until the document has finished loading.
inline ::testing::AssertionResult Load(BrowserHost& host, const std::u16string& url) {
  const int before = host.GetDocumentCompleteCount();
  host.Navigate(url);
  if (WaitFor([&] { return host.GetDocumentCompleteCount() > before && !host.IsBusy(); }))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "not loaded within the bound";
}

// The agent every host test's browser names itself with.
inline constexpr const char* TEST_USER_AGENT = "OrvynTestAgent/2.0";

// Makes the host in a parent of its own in SetUp, skipped where there is no display. A system's
// fixture says through the hooks what differs: the settings (and what they name, started), what
// the host takes before it is made, and what must hold once it is.
template <class Host>
class BrowserHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::InitializeUi())
      GTEST_SKIP() << "no display";
    BrowserSettings settings;
    FillSettings(settings);
    if (HasFatalFailure())
      return;
    settings.userAgent = TEST_USER_AGENT;
    BeforeCreate(settings);
    m_parent = std::make_unique<BrowserParent>();
    ASSERT_NE(m_parent->Handle(), platform::NULL_WINDOW);
    ASSERT_TRUE(m_host.Create(m_parent->Handle(), m_site, settings));
    AfterCreate();
  }
  void TearDown() override {
    m_host.Close();
    m_parent.reset();
  }

  // The origins and authority of the publisher's pages.
  virtual void FillSettings(BrowserSettings& settings) = 0;
  virtual void BeforeCreate(const BrowserSettings&) {}
  virtual void AfterCreate() {}

  std::unique_ptr<BrowserParent> m_parent;
  RecordingSite m_site;
  Host m_host;
};

}  // namespace orvyn::launcher::testing
