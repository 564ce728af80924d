// A program of the chain killed with SIGKILL at a bad moment, then the boot program started
// again: the second run ends in a complete install and a started game, and nothing a resume
// record could keep is fetched again.
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "e2e/chain/tests/chain_run.h"
#include "testsupport/traced_process_posix.h"
#include "testsupport/wait_until.h"

namespace orvyn::e2e {
namespace {

using testsupport::ChildOf;
using testsupport::TracedProcess;

enum class Moment {
  BootDownload,
  GameDownload,
  GameInstall,
  // Inside the rewrite of one boot program by the updater.
  BootProgramRewrite,
  // The launcher, right after it started the updater: the updater is left without its caller.
  LauncherAfterUpdaterStart,
};

struct KillCase {
  const char* name;
  Moment moment;
  const char* program = nullptr;  // the boot program of a rewrite
};

// Polled every millisecond: the moments to catch last little longer.
bool WaitClosely(uint32_t boundMs, const std::function<bool()>& check) {
  return testsupport::WaitUntil(check, std::chrono::milliseconds(boundMs));
}

// Whether the boot program's rewrite is under way: its file, or a file written in its place
// beside it, holds fewer bytes than the published program.
bool RewriteUnderWay(const std::string& bootFolder, const std::string& program, uint64_t size) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(bootFolder, error)) {
    const std::string name = entry.path().filename();
    std::error_code sizeError;
    if ((name == program || name.rfind("." + program + ".tmp", 0) == 0) &&
        entry.file_size(sizeError) < size && !sizeError)
      return true;
  }
  return false;
}

class KilledChain : public ChainRun, public ::testing::WithParamInterface<KillCase> {
 protected:
  // Patches long enough to be cut halfway.
  KilledChain() : ChainRun("kill") {}

  // Stops a download halfway and kills the program that downloads. The bytes verified at the
  // kill.
  uint64_t KillDuringDownload(const std::string& patch, const std::string& program) {
    EXPECT_TRUE(HoldDownloadHalfway(patch)) << "no block of " << patch << " was verified";
    const auto pid = FindProcess(program);
    EXPECT_TRUE(pid.has_value()) << program << " does not run";
    if (pid)
      ::kill(*pid, SIGKILL);
    KillChain();
    Publisher().SetDownloadFault(patch, tools::DownloadFault::None);
    return VerifiedBytes(DownloadedPatch(patch));
  }

  // Catches the updater that the boot program starts as it starts, holds it at each of its system
  // calls until the program's rewrite is under way, and kills the chain there.
  void KillDuringRewrite(pid_t boot, const std::string& program) {
    const uint64_t published = fs::file_size(Data() + "/boot-programs/" + program);
    std::optional<pid_t> updater;
    ASSERT_TRUE(WaitClosely(CHAIN_BOUND_MS,
                            [&] { return (updater = ChildOf(boot, "orvynupdater")).has_value(); }));
    {
      TracedProcess traced(*updater);
      ASSERT_TRUE(traced.Traced()) << "the updater cannot be traced";
      ASSERT_TRUE(traced.RunUntil([&] { return RewriteUnderWay(Boot(), program, published); },
                                  CHAIN_BOUND_MS))
          << "the rewrite of " << program << " was not caught";
      EXPECT_EQ(ReadFile(Boot() + "/orvynboot.ver"), OLD_VERSION) << "the install had ended";
      ::kill(*updater, SIGKILL);
    }  // the killed updater's threads are collected here, so that it can end
    KillChain();
  }

  // Holds the first game patch's download halfway, takes the updater that waits to install it
  // under trace, lets the download go on and holds the updater at the call that gives the
  // install's first new data set its first bytes, and kills the chain there: the install is caught
  // halfway however fast it runs.
  void KillDuringGameInstall() {
    ASSERT_TRUE(HoldDownloadHalfway(GAME_PATCH_1)) << "no block of the patch was verified";
    const auto updater = FindProcess("orvynupdater");
    ASSERT_TRUE(updater.has_value());
    {
      TracedProcess traced(*updater);
      ASSERT_TRUE(traced.Traced()) << "the updater cannot be traced";
      Publisher().ReleaseDownloadStalls();
      // Its first new data set; many are still to come.
      const std::string firstSet = Game() + "/arcpack/orvyn/100000.win32.dat0";
      ASSERT_TRUE(traced.RunUntil(
          [&] {
            std::error_code error;
            return fs::file_size(firstSet, error) > 0 && !error;
          },
          CHAIN_BOUND_MS))
          << "the install was not caught";
      // Half installed, and the version file says so: the next run installs the patch again.
      // (What the folder holds at this moment may still pass a file check, when no file of the
      // old install had been touched yet; the version file is what the next run goes by.)
      EXPECT_EQ(ReadFile(Game() + "/orvyngame.ver"), OLD_VERSION) << "the install had ended";
      ::kill(*updater, SIGKILL);
    }  // the killed updater's threads are collected here, so that it can end
    KillChain();
  }

  // Kills the launcher once it has started the updater; the updater must go by itself, as soon as
  // it sees its caller gone.
  void KillTheUpdatersCaller() {
    ASSERT_TRUE(WaitForEvent("launcher", "updater-started", CHAIN_BOUND_MS));
    const auto launcher = FindProcess("orvynlauncher");
    ASSERT_TRUE(launcher.has_value());
    ::kill(*launcher, SIGKILL);
    EXPECT_TRUE(WaitClosely(CHAIN_BOUND_MS, [&] { return !FindProcess("orvynupdater"); }))
        << "the updater outlived its caller";
    const auto lost = WaitForEvent("updater", "caller-lost", 0);
    ASSERT_TRUE(lost.has_value());
    EXPECT_EQ(lost->Detail("reason").value_or(""), "ended");
    KillChain();
  }
};

TEST_P(KilledChain, TheNextRunEndsInACompleteInstallAndTheGame) {
  const pid_t boot = StartBoot().Id();
  std::string resumed;    // the patch whose download was cut
  uint64_t verified = 0;  // its bytes verified when it was cut
  // Game patches whose download a kill may have cut, and so may be asked for again.
  std::set<std::string> mayRepeat;
  switch (GetParam().moment) {
    case Moment::BootDownload:
      resumed = BOOT_PATCH;
      verified = KillDuringDownload(BOOT_PATCH, "orvynboot");
      break;
    case Moment::GameDownload:
      resumed = GAME_PATCH_1;
      verified = KillDuringDownload(GAME_PATCH_1, "orvynlauncher");
      break;
    case Moment::GameInstall:
      KillDuringGameInstall();
      break;
    case Moment::BootProgramRewrite:
      KillDuringRewrite(boot, GetParam().program);
      break;
    case Moment::LauncherAfterUpdaterStart:
      KillTheUpdatersCaller();
      mayRepeat = {GAME_PATCH_1, GAME_PATCH_2, EX1_PATCH};
      break;
  }
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(WaitUntilChainEnded(CHAIN_BOUND_MS));
  const size_t boxesBefore = ShownBoxes().size();
  const size_t eventsBefore = Timeline().size();

  StartBoot();
  const auto record = WaitForGameClient(CHAIN_BOUND_MS);
  ASSERT_TRUE(record.has_value()) << "the game client did not start after the kill";
  ExpectTheGameStartedWithValidArguments(*record);
  ASSERT_TRUE(WaitUntilChainEnded(CHAIN_BOUND_MS));
  EXPECT_EQ(ShownBoxes().size(), boxesBefore) << "the second run showed a box";
  ExpectTheInstallIsComplete();
  EXPECT_TRUE(WaitForEvent("gameclient", "start", 0, eventsBefore).has_value());

  if (!resumed.empty()) {
    // The cut download went on from the verified bytes, never from before them.
    const auto requests = PatchRequests(resumed);
    ASSERT_GE(requests.size(), 2u);
    EXPECT_GT(verified, 0u);
    EXPECT_LT(verified, fs::file_size(Data() + "/" + resumed));
    EXPECT_GE(RangeStart(requests.back()), verified);
  }
  // A patch that had arrived whole is not fetched again; the others once each.
  for (const std::string& patch : {BOOT_PATCH, GAME_PATCH_1, GAME_PATCH_2, EX1_PATCH}) {
    if (patch != resumed && !mayRepeat.count(patch)) {
      EXPECT_EQ(PatchRequests(patch).size(), 1u) << patch;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    AtEachMoment, KilledChain,
    ::testing::Values(
        KillCase{"DuringTheBootDownload", Moment::BootDownload},
        KillCase{"DuringAGameDownload", Moment::GameDownload},
        KillCase{"DuringAGameInstall", Moment::GameInstall},
        KillCase{"InsideTheLaunchersRewrite", Moment::BootProgramRewrite, "orvynlauncher.exe"},
        KillCase{"InsideThe64BitLaunchersRewrite", Moment::BootProgramRewrite,
                 "orvynlauncher64.exe"},
        KillCase{"InsideTheUpdatersRewrite", Moment::BootProgramRewrite, "orvynupdater.exe"},
        KillCase{"InsideThe64BitUpdatersRewrite", Moment::BootProgramRewrite, "orvynupdater64.exe"},
        KillCase{"TheLauncherRightAfterItStartedTheUpdater", Moment::LauncherAfterUpdaterStart}),
    [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvyn::e2e
