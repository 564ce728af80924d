// orvynlauncher_scripted as the boot program starts it, against the local publisher whose pages
// act on their own: the scripted page signs in through the launcher's bridge, answers the
// licence, and the launcher goes on to check the game. (The whole chain to the game's start runs
// in scripts/demo --windows.)
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "launcher/app/tests/launcher_process_run_win.h"
#include "suite/publisher/publisher_addresses.h"
#include "suite/starttoken/start_token.h"
#include "suite/timeline/timeline.h"
#include "testsupport/scoped_env.h"
#include "testsupport/wait_until.h"
#include "tools/publisher/publisher_process.h"
#include "updater/harness/updater_run.h"

namespace orvyn::launcher::testing {
namespace {

namespace fs = std::filesystem;
using updater::harness::UpdaterProcess;
using updater::harness::UpdaterSandbox;

inline constexpr uint32_t RUN_BOUND_MS = 120000;

class ScriptedLauncherRun : public LauncherProcessRun {
 protected:
  ScriptedLauncherRun() : LauncherProcessRun(ORVYNLAUNCHER_SCRIPTED_PATH, Publisher()) {}

  // Its pages act on their own as the demo account.
  static tools::PublisherProcessOptions Publisher() {
    tools::PublisherProcessOptions options;
    options.program = ORVYN_PUBLISHER_PROGRAM;
    options.siteFolder = ORVYN_PUBLISHER_SITE;
    options.autoAccount = "player";
    return options;
  }

  std::string Boxes() const {
    std::string shown;
    for (const auto& box : m_sandbox.ShownBoxes())
      shown += "\n  box " + std::to_string(box.textId) + ": " + box.text;
    return shown;
  }

  std::vector<suite::TimelineEvent> Events() const { return suite::ReadTimeline(TimelinePath()); }
};

std::vector<std::string> StepsOf(const std::vector<suite::TimelineEvent>& events,
                                 const char* program) {
  std::vector<std::string> steps;
  for (const auto& event : events) {
    if (event.program == program)
      steps.push_back(event.event);
  }
  return steps;
}

// The run as the timeline tells it, for a failure's message.
std::string Told(const std::vector<suite::TimelineEvent>& events) {
  std::string told;
  for (const auto& event : events)
    told += "\n  " + event.program + " " + event.event + " " + event.details;
  return told;
}

TEST_F(ScriptedLauncherRun, ThePageSignsInThroughTheBridgeAndTheLauncherChecksTheGame) {
  UpdaterProcess& launcher = StartLauncher();
  const auto checked = [&] {
    const std::vector<std::string> steps = StepsOf(Events(), suite::TIMELINE_LAUNCHER);
    return std::find(steps.begin(), steps.end(), "check-done") != steps.end();
  };
  const bool ended = testsupport::WaitUntil(
      [&] { return checked() || !launcher.StaysRunningFor(0); },
      std::chrono::milliseconds(RUN_BOUND_MS), std::chrono::milliseconds(100));
  const auto events = Events();
  ASSERT_TRUE(ended && checked()) << Told(events) << Boxes();
  const std::vector<std::string> steps = StepsOf(events, suite::TIMELINE_LAUNCHER);
  auto next = steps.begin();
  for (const char* step :
       {"start", "window-created", "signed-in", "licences-answered", "check-done"}) {
    next = std::find(next, steps.end(), step);
    ASSERT_NE(next, steps.end()) << step << " in " << Told(events);
  }
  for (const auto& event : events) {
    if (event.event == "signed-in") {
      // The demo account as the publisher's sign-in answered it.
      EXPECT_EQ(event.Detail("maxex"), "1");
      EXPECT_EQ(event.Detail("product"), "1");
    }
    if (event.event == "licences-answered") {
      EXPECT_EQ(event.Detail("accepted"), "1");
    }
  }
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty()) << Boxes();
}

}  // namespace
}  // namespace orvyn::launcher::testing
