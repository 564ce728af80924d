#pragma once
// The boot program run as the player starts it, over the sandbox (boot_sandbox.h), on this
// system's screen. What a system can watch of a run (the boot window, the launcher it started,
// the programs still running) it answers in boot_run_posix.cpp or boot_run_win.cpp; the cases
// that mean the same on both are written once over these hooks.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "boot/app/tests/boot_sandbox.h"
#include "platform/core/environment.h"
#include "testsupport/window_pixels.h"

namespace orvyn::boot::testing {

// How many times faster the waits of the quick runs and of the whole start chain go here.
extern const uint32_t FAST_TIME_SCALE;
extern const uint32_t CHAIN_TIME_SCALE;

// What a look at the boot window found.
struct BootWindowLook {
  testsupport::WindowPixels pixels;
  // The whole window's size, frame and caption included, where the system tells it.
  std::optional<std::pair<int, int>> frame;
};

class BootRun : public BootSandbox {
 protected:
  explicit BootRun(uint32_t timeScale, const std::string& folderName = "orvyn-updater")
      : BootSandbox(timeScale, folderName), m_scale(timeScale) {}

  // The screen opened and the launcher's stand-in this system can watch installed.
  void SetUp() override;
  void TearDown() override;

  // The boot window as the screen shows it now, saved as `shotName` where pictures are kept;
  // nothing when it is not shown.
  std::optional<BootWindowLook> LookAtTheBootWindow(const char* shotName);

  // The launcher was started with the boot folder's path and a valid start token, as far as the
  // system's stand-in tells.
  void ExpectTheLauncherStarted();
  // No launcher was started, as far as the system's stand-in tells.
  void ExpectNoLauncherStarted();
  // True once no boot program of the sandbox runs any more.
  bool WaitUntilAllEnded(uint32_t boundMs);

  // The launcher the start chain ends with.
  void InstallTheChainsLauncher();
  // After the chain's first boot program ended: the chain went on to the launcher and every
  // program before it ended. `launcherSteps` gets the launcher's own steps in the timeline.
  void ExpectTheChainReachedTheLauncher(const std::string& timeline,
                                        std::vector<std::string>& launcherSteps);

  uint32_t m_scale;
};

class BootProgram : public BootRun {
 protected:
  BootProgram() : BootRun(1) {}
};

class BootProgramFast : public BootRun {
 protected:
  BootProgramFast() : BootRun(FAST_TIME_SCALE) {}
};

class StartChain : public BootRun {
 protected:
  // The install and the user folder lie in a folder named in Japanese with a blank, as many a
  // player's Documents folder is, or in the one ORVYN_CHAIN_FOLDER names.
  StartChain()
      : BootRun(CHAIN_TIME_SCALE,
                platform::GetEnvironmentValue("ORVYN_CHAIN_FOLDER")
                    .value_or("\xE3\x83\x97\xE3\x83\xAC\xE3\x82\xA4\xE3\x83\xA4\xE3\x83\xBC "
                              "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80")) {}

  // The boot program started with these arguments, its programs recording `timeline`, ends well
  // and the chain reaches the launcher (whose own steps `launcherSteps` gets) without a box; every
  // program of the chain read the user folder as the player's, not as a look-alike beside it.
  void RunTheChainToTheLauncher(const std::string& timeline,
                                const std::vector<std::string>& arguments,
                                std::vector<std::string>& launcherSteps) {
    InstallTheChainsLauncher();
    std::optional<testsupport::ScopedEnv> timelineValue;
    timelineValue.emplace(suite::TIMELINE_VARIABLE, timeline);
    UpdaterProcess& boot = StartBootFrom(std::string(), arguments);
    timelineValue.reset();
    EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 0);
    ASSERT_NO_FATAL_FAILURE(ExpectTheChainReachedTheLauncher(timeline, launcherSteps));
    EXPECT_TRUE(m_sandbox.ShownBoxes().empty());
    EXPECT_TRUE(fs::exists(testsupport::Utf8Path(m_sandbox.UserFolder() + "/ORVYN_BOOT.cfg")));
  }
};

}  // namespace orvyn::boot::testing
