// The whole Windows chain with the launcher whose page a stand-in plays: from an old install
// through the boot patch, the sign-in, the licences, the version check and the game's patches to
// the running game client; then with the chain stopped at a bad moment (a kill, a close, a
// declined licence), after which the next start of the boot program ends in a complete install
// and the game.
#include <ostream>

#include "e2e/common/timeline_order.h"
#include "e2e/winchain/tests/win_chain_run.h"
#include "updater/harness/tests/install_hold.h"

// Last: the system's headers name macros that other headers' names are.
#include <windows.h>

namespace orvyn::e2e {
namespace {

std::string PatchFile(const char* version) {
  return "file=D" + std::string(version) + ".patch";
}

using WinGameChain = WinChainRun;

TEST_F(WinGameChain, FromAnOldInstallThroughEveryPatchToTheGame) {
  StartBoot();
  const auto record = WaitForGameClient(CHAIN_BOUND_MS);
  ASSERT_TRUE(record.has_value()) << "the game client did not start";
  ExpectTheGameStartedWithValidArguments(*record);
  ASSERT_TRUE(WaitUntilChainEnded(CHAIN_BOUND_MS));
  EXPECT_TRUE(ShownBoxes().empty());
  ExpectTheInstallIsComplete();
  // Each patch came once, from its first byte.
  for (const std::string& patch : {BOOT_PATCH, GAME_PATCH_1, GAME_PATCH_2, EX1_PATCH}) {
    const auto requests = PatchRequests(patch);
    ASSERT_EQ(requests.size(), 1u) << patch;
    EXPECT_EQ(RangeStart(requests[0]), 0u) << patch;
  }
  ExpectInOrder(Timeline(), {
                                {"updater", "install-end", PatchFile(BOOT_VERSION)},
                                {"updater", "next-started", "program=" + BootProgramName()},
                                {"boot", "launcher-started", ""},
                                {"launcher", "licences-answered", "accepted=1"},
                                {"launcher", "check-done", ""},
                                {"updater", "install-end", PatchFile(GAME_VERSION_1)},
                                {"updater", "install-end", PatchFile(GAME_VERSION)},
                                {"updater", "install-end", PatchFile(EX1_VERSION)},
                                {"gameclient", "start", "valid=1"},
                            });
}

enum class Stop { KillTheUpdaterDuringAnInstall, KillTheLauncherDuringADownload, Close, Decline };

struct StopCase {
  const char* name;
  Stop stop;
};

// Named in the test's listing by its case.
void PrintTo(const StopCase& stopCase, std::ostream* out) {
  *out << stopCase.name;
}

class StoppedWinChain : public WinChainRun, public ::testing::WithParamInterface<StopCase> {
 protected:
  // Patches long enough to be held halfway.
  StoppedWinChain() : WinChainRun("kill") {}

  // The first game patch's download held halfway; the updater that waits to install it held at
  // the install's first new data set once the download goes on, and killed there.
  void KillTheUpdaterDuringAnInstall() {
    ASSERT_TRUE(HoldDownloadHalfway(GAME_PATCH_1)) << "no block of the patch was verified";
    const auto updater = FindProcess("orvynupdater");
    ASSERT_TRUE(updater.has_value()) << "no updater waits to install";
    const std::string patch = "D" + std::string(GAME_VERSION_1) + ".patch";
    const bool held = updater::harness::HoldTheInstallWhile(
        *updater, Game() + "/arcpack/orvyn", "100000.win32.dat0",
        [&] {
          ASSERT_TRUE(Publisher().ReleaseDownloadStalls());
          // The install begins once the download has ended.
          ASSERT_TRUE(WaitForEvent(
              "launcher", "download-end", CHAIN_BOUND_MS, 0,
              [&](const suite::TimelineEvent& event) { return event.Detail("file") == patch; }));
        },
        [&] {
          // Half installed, and the version file says so: the next run installs the patch again.
          EXPECT_EQ(ReadFile(Game() + "/orvyngame.ver"), OLD_VERSION) << "the install had ended";
          KillProcess(*updater);
        });
    ASSERT_TRUE(held) << "the install was not caught";
    KillChain();
  }

  // The first game patch's download held halfway and the launcher killed: its download is cut.
  void KillTheLauncherDuringADownload() {
    ASSERT_TRUE(HoldDownloadHalfway(GAME_PATCH_1)) << "no block of the patch was verified";
    const auto launcher = FindProcess("orvynlauncher");
    ASSERT_TRUE(launcher.has_value()) << "no launcher runs";
    KillProcess(*launcher);
    KillChain();
    ASSERT_TRUE(Publisher().SetDownloadFault(GAME_PATCH_1, tools::DownloadFault::None));
  }

  // The player closes the launcher's window while the first game patch downloads and answers its
  // question "yes": the whole chain ends by itself.
  void CloseDuringADownload() {
    ScriptBoxes({"yes"});
    ASSERT_TRUE(HoldDownloadHalfway(GAME_PATCH_1)) << "no block of the patch was verified";
    const HWND window = ::FindWindowW(L"ORVYNLauncher", nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(::PostMessageW(window, WM_CLOSE, 0, 0));
    ASSERT_TRUE(WaitForEvent("launcher", "closing", CHAIN_BOUND_MS));
    EXPECT_TRUE(WaitUntilChainEnded(CHAIN_BOUND_MS)) << "the chain outlived the launcher's close";
    ASSERT_TRUE(Publisher().SetDownloadFault(GAME_PATCH_1, tools::DownloadFault::None));
    const auto boxes = ShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].textId, 410);  // "Exit HALCYON?"
  }

  // The pages decline the expansion's licence: the game is patched and starts, the expansion's
  // patch is held back. The pages accept it at the next sign-in.
  void DeclineTheExpansionsLicence() {
    const auto record = WaitForGameClient(CHAIN_BOUND_MS);
    ASSERT_TRUE(record.has_value()) << "the game client did not start";
    ASSERT_TRUE(WaitUntilChainEnded(CHAIN_BOUND_MS));
    EXPECT_TRUE(WaitForEvent(
        "launcher", "licences-answered", 0, 0,
        [](const suite::TimelineEvent& event) { return event.Detail("declined") == "1"; }));
    EXPECT_EQ(ReadFile(Game() + "/orvyngame.ver"), GAME_VERSION);
    EXPECT_EQ(ReadFile(Game() + "/arcpack/ex1/ex1.ver"), OLD_VERSION);
    EXPECT_TRUE(PatchRequests(EX1_PATCH).empty());
    StartPublisher(false);
  }
};

TEST_P(StoppedWinChain, TheNextRunEndsInACompleteInstallAndTheGame) {
  const Stop stop = GetParam().stop;
  if (stop == Stop::Decline)
    StartPublisher(true);
  ASSERT_FALSE(HasFailure());
  StartBoot();
  switch (stop) {
    case Stop::KillTheUpdaterDuringAnInstall:
      KillTheUpdaterDuringAnInstall();
      break;
    case Stop::KillTheLauncherDuringADownload:
      KillTheLauncherDuringADownload();
      break;
    case Stop::Close:
      CloseDuringADownload();
      break;
    case Stop::Decline:
      DeclineTheExpansionsLicence();
      break;
  }
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(WaitUntilChainEnded(CHAIN_BOUND_MS));
  // A stopped chain never reached the game; a declined licence holds back the expansion alone.
  EXPECT_EQ(WaitForEvent("gameclient", "start", 0).has_value(), stop == Stop::Decline);
  const uint64_t verified = VerifiedBytes(DownloadedPatch(GAME_PATCH_1));
  const size_t firstRunRequests = PatchRequests(GAME_PATCH_1).size();
  const size_t boxesBefore = ShownBoxes().size();
  const size_t eventsBefore = Timeline().size();

  StartBoot();
  const auto record = WaitForGameClient(CHAIN_BOUND_MS);
  ASSERT_TRUE(record.has_value()) << "the game client did not start in the next run";
  ExpectTheGameStartedWithValidArguments(*record);
  ASSERT_TRUE(WaitUntilChainEnded(CHAIN_BOUND_MS));
  EXPECT_EQ(ShownBoxes().size(), boxesBefore) << "the next run showed a box";
  ExpectTheInstallIsComplete();
  EXPECT_TRUE(WaitForEvent("gameclient", "start", 0, eventsBefore).has_value());
  // A download cut halfway went on from its verified bytes, never from before them.
  if (stop == Stop::KillTheLauncherDuringADownload || stop == Stop::Close) {
    EXPECT_GT(verified, 0u);
    const auto requests = PatchRequests(GAME_PATCH_1);
    ASSERT_GT(requests.size(), firstRunRequests);
    for (size_t i = firstRunRequests; i < requests.size(); ++i)
      EXPECT_GE(RangeStart(requests[i]), verified);
  }
}

INSTANTIATE_TEST_SUITE_P(
    AtEachMoment, StoppedWinChain,
    ::testing::Values(StopCase{"UpdaterKilledDuringAnInstall", Stop::KillTheUpdaterDuringAnInstall},
                      StopCase{"LauncherKilledDuringADownload",
                               Stop::KillTheLauncherDuringADownload},
                      StopCase{"ClosedDuringADownload", Stop::Close},
                      StopCase{"ExpansionLicenceDeclined", Stop::Decline}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvyn::e2e
