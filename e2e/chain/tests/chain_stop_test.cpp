// The launcher closed by the player (its exit question answered "yes"), its updater killed or its
// page's process killed at a moment of the chain: every process of the chain ends soon after, the
// launcher starts nothing once it is closing, and the next start of the boot program completes
// the chain without fetching a verified byte again.
#include <algorithm>
#include <map>

#include "e2e/chain/tests/chain_run.h"
#include "testsupport/processes.h"
#include "testsupport/x11_windows.h"

namespace orvyn::e2e {
namespace {

enum class StopMoment { CheckDone, UpdaterStarted, MidDownload, MidInstall };
enum class Action { Close, KillUpdater, KillPage };

struct StopCase {
  const char* name;
  StopMoment moment;
  Action action;
};

class StoppedChain : public ChainRun, public ::testing::WithParamInterface<StopCase> {
 protected:
  // Patches long enough to be held halfway.
  StoppedChain() : ChainRun("kill") {}

  void ReachMoment(StopMoment moment) {
    switch (moment) {
      case StopMoment::CheckDone:
        ASSERT_TRUE(WaitForEvent("launcher", "check-done", CHAIN_BOUND_MS));
        break;
      case StopMoment::UpdaterStarted:
        ASSERT_TRUE(WaitForEvent("launcher", "updater-started", CHAIN_BOUND_MS));
        break;
      case StopMoment::MidDownload:
        ASSERT_TRUE(HoldDownloadHalfway(GAME_PATCH_1));
        break;
      case StopMoment::MidInstall:
        ASSERT_TRUE(WaitUntilInstallingTheFirstGamePatch());
        break;
    }
  }

  void Act(Action action) {
    switch (action) {
      case Action::Close:
        ASSERT_TRUE(testsupport::CloseWindowsTitled("ORVYNLauncher"));
        break;
      case Action::KillUpdater: {
        const auto updater = FindProcess("orvynupdater");
        ASSERT_TRUE(updater.has_value());
        ::kill(*updater, SIGKILL);
        break;
      }
      case Action::KillPage: {
        const auto launcher = FindProcess("orvynlauncher");
        ASSERT_TRUE(launcher.has_value());
        const auto pages = testsupport::ChildProcesses(*launcher, "WebKitWebProcess");
        ASSERT_FALSE(pages.empty());
        for (pid_t page : pages)
          ::kill(page, SIGKILL);
        break;
      }
    }
  }
};

TEST_P(StoppedChain, EndsAtOnceAndTheNextRunCompletesWithoutFetchingAVerifiedByteAgain) {
  const StopCase& stop = GetParam();
  ScriptBoxes({"yes"});
  StartBoot();
  ReachMoment(stop.moment);
  ASSERT_FALSE(HasFailure());
  Act(stop.action);
  ASSERT_FALSE(HasFailure());

  // At once after a close or the page's end; after the updater link's ten seconds of silence when
  // the updater went. A close or the page's end counts from the moment the launcher took it: a
  // busy machine may take a while to deliver the window's close and the answer to its question,
  // or to tell the launcher that its page's process is gone.
  if (stop.action == Action::Close) {
    ASSERT_TRUE(WaitForEvent("launcher", "closing", CHAIN_BOUND_MS));
  } else if (stop.action == Action::KillPage) {
    ASSERT_TRUE(WaitForEvent("launcher", "page-failed", CHAIN_BOUND_MS));
  }
  const uint32_t boundMs = stop.action == Action::KillUpdater ? 15000 : 5000;
  EXPECT_TRUE(WaitUntilChainEnded(boundMs)) << "still running: " << ChainProcesses().size();
  Publisher().SetDownloadFault(GAME_PATCH_1, tools::DownloadFault::None);
  ASSERT_TRUE(WaitUntilChainEnded(CHAIN_BOUND_MS));

  const auto boxes = ShownBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  switch (stop.action) {
    case Action::Close:
      EXPECT_EQ(boxes[0].textId, 410);  // "Exit HALCYON?"
      break;
    case Action::KillUpdater:
      EXPECT_EQ(boxes[0].textId, 11000);
      EXPECT_NE(boxes[0].text.find("[30437]"), std::string::npos) << boxes[0].text;
      break;
    case Action::KillPage:
      EXPECT_EQ(boxes[0].textId, 414);
      break;
  }

  // Nothing the launcher starts comes after its close.
  const auto events = Timeline();
  const auto closing = std::find_if(events.begin(), events.end(), [](const auto& event) {
    return event.program == "launcher" && event.event == "closing";
  });
  ASSERT_NE(closing, events.end());
  for (auto event = closing; event != events.end(); ++event) {
    EXPECT_FALSE(event->program == "launcher" &&
                 (event->event == "updater-started" || event->event == "download-begin" ||
                  event->event == "chara-started" || event->event == "game-started"))
        << event->event << " after the close";
  }

  // What the first run verified of each game patch, and how often each was asked for.
  std::map<std::string, uint64_t> verified;
  std::map<std::string, size_t> firstRunRequests;
  for (const std::string& patch : {GAME_PATCH_1, GAME_PATCH_2, EX1_PATCH}) {
    verified[patch] = VerifiedBytes(DownloadedPatch(patch));
    firstRunRequests[patch] = PatchRequests(patch).size();
  }

  StartBoot();
  const auto record = WaitForGameClient(CHAIN_BOUND_MS);
  ASSERT_TRUE(record.has_value()) << "the game client did not start after the stop";
  ExpectTheGameStartedWithValidArguments(*record);
  ASSERT_TRUE(WaitUntilChainEnded(CHAIN_BOUND_MS));
  EXPECT_EQ(ShownBoxes().size(), 1u) << "the second run showed a box";
  ExpectTheInstallIsComplete();
  for (const auto& [patch, bytes] : verified) {
    const auto requests = PatchRequests(patch);
    for (size_t i = firstRunRequests[patch]; i < requests.size(); ++i)
      EXPECT_GE(RangeStart(requests[i]), bytes) << patch << " fetched again from before its end";
  }
}

INSTANTIATE_TEST_SUITE_P(
    AtEachMoment, StoppedChain,
    ::testing::Values(
        StopCase{"ClosedAfterTheVersionCheck", StopMoment::CheckDone, Action::Close},
        StopCase{"ClosedAsTheUpdaterStarts", StopMoment::UpdaterStarted, Action::Close},
        StopCase{"ClosedDuringADownload", StopMoment::MidDownload, Action::Close},
        StopCase{"ClosedDuringAnInstall", StopMoment::MidInstall, Action::Close},
        StopCase{"UpdaterKilledDuringADownload", StopMoment::MidDownload, Action::KillUpdater},
        StopCase{"PageKilledDuringADownload", StopMoment::MidDownload, Action::KillPage}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvyn::e2e
