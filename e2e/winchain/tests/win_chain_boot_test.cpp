// The part of the Windows chain that runs with any launcher: the boot program finds the boot
// patch, the 64-bit updater installs it and starts the boot program again, which finds itself
// current and starts the launcher.
#include "e2e/common/timeline_order.h"
#include "e2e/winchain/tests/win_chain_run.h"

namespace orvyn::e2e {
namespace {

using WinChain = WinChainRun;

TEST_F(WinChain, TheBootPatchIsInstalledThroughTheUpdaterAndTheBootProgramStartsTheLauncher) {
  StartBoot();
  const std::string bootPatch = "D" + std::string(BOOT_VERSION) + ".patch";
  const auto installed = WaitForEvent(
      "updater", "install-end", CHAIN_BOUND_MS, 0,
      [&](const suite::TimelineEvent& event) { return event.Detail("file") == bootPatch; });
  ASSERT_TRUE(installed.has_value()) << "the updater did not install the boot patch";
  const auto shown = WaitForEvent("launcher", "window-created", CHAIN_BOUND_MS);
  ASSERT_TRUE(shown.has_value()) << "no launcher window came";
  EXPECT_EQ(ReadFile(Boot() + "/orvynboot.ver"), BOOT_VERSION);

  // In this order, each from the program the step belongs to.
  const std::string restarted = "program=" + BootProgramName();
  const std::vector<Step> steps = {
      {"boot", "check-end", "current=0"},
      {"boot", "updater-started", ""},
      {"updater", "install-end", "file=" + bootPatch},
      {"updater", "next-started", restarted},
      {"boot", "check-end", "current=1"},
      {"boot", "launcher-started", ""},
      {"launcher", "start", ""},
      {"launcher", "window-created", ""},
  };
  ASSERT_NO_FATAL_FAILURE(ExpectInOrder(Timeline(), steps));
  // The boot patch brought the published builds of the launcher and the updater.
  for (const char* program :
       {"orvynlauncher.exe", "orvynlauncher64.exe", "orvynupdater.exe", "orvynupdater64.exe"}) {
    EXPECT_TRUE(ReadFile(Boot() + "/" + program) == ReadFile(Data() + "/boot-programs/" + program))
        << program;
  }
}

}  // namespace
}  // namespace orvyn::e2e
