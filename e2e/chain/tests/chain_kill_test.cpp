// A program of the chain killed with SIGKILL at a bad moment, then the boot program started
// again: the second run ends in a complete install and a started game, and nothing a resume
// record could keep is fetched again.
#include <sys/stat.h>

#include <cstring>

#include "e2e/chain/tests/chain_run.h"
#include "patch/client/download_resume_record.h"
#include "testsupport/wait_until.h"

namespace orvyn::e2e {
namespace {

enum class Moment { BootDownload, GameDownload, GameInstall };

struct KillCase {
  const char* name;
  Moment moment;
};

// The bytes of the patch that its resume record counts as verified; 0 when there is none.
uint64_t VerifiedBytes(const std::string& patchPath) {
  const std::string bytes = UpdaterSandbox::ReadFile(patchPath + ".info");
  if (bytes.size() != patch::DownloadResumeRecord::SIZE)
    return 0;
  const auto record =
      patch::DownloadResumeRecord::Deserialize(reinterpret_cast<const uint8_t*>(bytes.data()));
  return std::min(record.nextBlock * record.hashBlockSize, record.totalSize);
}

uint64_t FileSize(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? static_cast<uint64_t>(status.st_size) : 0;
}

// Polled every millisecond: the moments to catch last little longer.
bool WaitUntil(uint32_t boundMs, const std::function<bool()>& check) {
  return testsupport::WaitUntil(check, std::chrono::milliseconds(boundMs));
}

class KilledChain : public ChainRun, public ::testing::WithParamInterface<KillCase> {
 protected:
  // Patches long enough to be cut halfway.
  KilledChain() : ChainRun("kill") {}

  // Stops a download halfway (the server goes silent there), waits until verified blocks are
  // on the disk (the downloader puts them there a few MiB at a time) and kills the program that
  // downloads. The bytes verified at the kill.
  uint64_t KillDuringDownload(const std::string& patch, const std::string& program) {
    const uint64_t size = fs::file_size(Data() + "/" + patch);
    Publisher().SetDownloadFault(patch, tools::DownloadFault::Stall, size / 2);
    const std::string local = DownloadedPatch(patch);
    // Well before the downloader gives up after 30 s without a byte.
    EXPECT_TRUE(WaitUntil(CHAIN_BOUND_MS, [&] { return VerifiedBytes(local) > 0; }))
        << "no block of " << patch << " was verified";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto pid = FindProcess(program);
    EXPECT_TRUE(pid.has_value()) << program << " does not run";
    if (pid)
      ::kill(*pid, SIGKILL);
    KillChain();
    Publisher().SetDownloadFault(patch, tools::DownloadFault::None);
    return VerifiedBytes(local);
  }
};

TEST_P(KilledChain, TheNextRunEndsInACompleteInstallAndTheGame) {
  StartBoot();
  std::string resumed;    // the patch whose download was cut
  uint64_t verified = 0;  // its bytes verified when it was cut
  switch (GetParam().moment) {
    case Moment::BootDownload:
      resumed = BOOT_PATCH;
      verified = KillDuringDownload(BOOT_PATCH, "orvynboot");
      break;
    case Moment::GameDownload:
      resumed = GAME_PATCH_1;
      verified = KillDuringDownload(GAME_PATCH_1, "orvynlauncher");
      break;
    case Moment::GameInstall: {
      // The patch's first new data set appears while many are still to come: the updater is
      // stopped there and killed.
      ASSERT_TRUE(WaitForEvent(
          "updater", "install-begin", CHAIN_BOUND_MS, 0, [](const suite::TimelineEvent& event) {
            return event.Detail("file") == "D" + std::string(GAME_VERSION_1) + ".patch";
          }));
      const std::string firstSet = Game() + "/arcpack/orvyn/100000.win32.dat0";
      ASSERT_TRUE(WaitUntil(CHAIN_BOUND_MS, [&] { return FileSize(firstSet) > 0; }));
      const auto updater = FindProcess("orvynupdater");
      ASSERT_TRUE(updater.has_value());
      ::kill(*updater, SIGSTOP);
      EXPECT_EQ(ReadFile(Game() + "/orvyngame.ver"), OLD_VERSION) << "the install had ended";
      ::kill(*updater, SIGKILL);
      KillChain();
      // Half installed: the next run must not take this folder for a finished one.
      EXPECT_NE(RunProgram({ORVYNFILECHECK_PATH, Game()}, CHAIN_BOUND_MS), 0);
      break;
    }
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
    if (patch != resumed) {
      EXPECT_EQ(PatchRequests(patch).size(), 1u) << patch;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AtEachMoment, KilledChain,
                         ::testing::Values(KillCase{"DuringTheBootDownload", Moment::BootDownload},
                                           KillCase{"DuringAGameDownload", Moment::GameDownload},
                                           KillCase{"DuringAGameInstall", Moment::GameInstall}),
                         [](const ::testing::TestParamInfo<KillCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace orvyn::e2e
