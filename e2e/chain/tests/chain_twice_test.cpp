// The player starts the boot program twice on a day a boot patch is out: both at once, or the
// second while the updater that the first one started installs the patch. The second start ends
// without a word once that install is under way (the updater starts the boot program again when
// the patch is in); the patch is fetched and installed once, and the chain goes on to the game.
#include <sys/wait.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "e2e/chain/tests/chain_run.h"
#include "testsupport/traced_process_posix.h"
#include "testsupport/wait_until.h"

namespace orvyn::e2e {
namespace {

using testsupport::ChildOf;
using testsupport::TracedProcess;

enum class SecondStart { Together, DuringTheInstall };

class TwiceStarted : public ChainRun, public ::testing::WithParamInterface<SecondStart> {
 protected:
  // How often the program recorded the event, with the detail "key=value" when one is given.
  size_t Count(const std::string& program, const std::string& event,
               const std::string& detail = std::string()) const {
    size_t count = 0;
    for (const suite::TimelineEvent& entry : Timeline()) {
      count += entry.program == program && entry.event == event &&
               (detail.empty() ||
                (" " + entry.details + " ").find(" " + detail + " ") != std::string::npos);
    }
    return count;
  }

  // The updater that either start started, held still from the moment it installs the boot
  // patch (its mutex held, its list read) until `whileHeld` has run: it deletes neither meanwhile.
  // It is traced from its birth, but its first thread runs free: that one comes up, shows the
  // window and says hello to the boot program, which ends only then, and a start held back at
  // the boot program's mutex meanwhile waits only so long. The task and the install stop at
  // every call until the install has begun, and stand still from there while the first thread is
  // served.
  void HoldTheInstall(const std::vector<pid_t>& boots, const std::function<void()>& whileHeld) {
    std::optional<pid_t> updater;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
          for (pid_t boot : boots) {
            if ((updater = ChildOf(boot, "orvynupdater")))
              return true;
          }
          return false;
        },
        std::chrono::milliseconds(CHAIN_BOUND_MS)));
    TracedProcess traced(*updater, TracedProcess::Stepped::AllButTheFirst);
    ASSERT_TRUE(traced.Traced()) << "the updater cannot be traced";
    ASSERT_TRUE(traced.RunUntil([&] { return Count("updater", "install-begin", BootPatch()) > 0; },
                                CHAIN_BOUND_MS))
        << "the boot patch's install was not caught";
    EXPECT_TRUE(fs::exists(Downloads() + "/LauncherPatchInstall.list"));
    EXPECT_EQ(ReadFile(Boot() + "/orvynboot.ver"), OLD_VERSION) << "the install had ended";
    traced.HoldStillWhile(whileHeld);
  }  // the updater goes on

  static std::string BootPatch() { return "file=D" + std::string(BOOT_VERSION) + ".patch"; }
};

// The two starts are held apart by the install alone: the first start's updater stands still
// from its install's beginning until both starts have ended, whatever else the machine does.
TEST_P(TwiceStarted, TheSecondStartEndsQuietlyAndThePatchIsInstalledOnce) {
  UpdaterProcess& first = StartBoot();
  UpdaterProcess* second = GetParam() == SecondStart::Together ? &StartBoot() : nullptr;
  std::vector<pid_t> boots = {first.Id()};
  if (second != nullptr)
    boots.push_back(second->Id());
  HoldTheInstall(boots, [&] {
    if (second == nullptr)
      second = &StartBoot();
    EXPECT_EQ(first.Wait(CHAIN_BOUND_MS), 0);
    EXPECT_EQ(second->Wait(CHAIN_BOUND_MS), 0);
  });
  ASSERT_FALSE(HasFatalFailure());

  const auto record = WaitForGameClient(CHAIN_BOUND_MS);
  ASSERT_TRUE(record.has_value()) << "the game client did not start";
  ExpectTheGameStartedWithValidArguments(*record);
  ASSERT_TRUE(WaitUntilChainEnded(CHAIN_BOUND_MS));
  EXPECT_TRUE(ShownBoxes().empty());
  ExpectTheInstallIsComplete();

  // Three boot programs ran: one fetched the patch and started the updater; the other ended,
  // seeing the install under way, without a check; the updater started the third, which found
  // itself current.
  EXPECT_EQ(Count("boot", "started"), 3u);
  EXPECT_EQ(Count("boot", "install-under-way"), 1u);
  EXPECT_EQ(Count("boot", "check-begin"), 2u);
  EXPECT_EQ(Count("boot", "updater-started"), 1u);
  EXPECT_EQ(PatchRequests(BOOT_PATCH).size(), 1u);
  EXPECT_EQ(Count("updater", "install-begin", BootPatch()), 1u);
  EXPECT_EQ(Count("gameclient", "start"), 1u);
  for (const EndedProgram& ended : EndedPrograms()) {
    EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0)
        << ended.name << "[" << ended.pid << "] ended with " << ended.status;
  }
}

INSTANTIATE_TEST_SUITE_P(SecondStart, TwiceStarted,
                         ::testing::Values(SecondStart::Together, SecondStart::DuringTheInstall),
                         [](const ::testing::TestParamInfo<SecondStart>& info) {
                           return info.param == SecondStart::Together ? "Together"
                                                                      : "DuringTheInstall";
                         });

}  // namespace
}  // namespace orvyn::e2e
