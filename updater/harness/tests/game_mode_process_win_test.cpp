// The updater's private messages on the desktop, where any program may send them.
#include "platform/ui/win32_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/message_stranger.h"
#include "testsupport/started_program.h"
#include "updater/harness/tests/install_hold.h"
#include "updater/harness/tests/updater_fixture.h"
#include "updater/link/caller_link_records.h"

namespace orvyn::updater::harness {
namespace {

namespace fs = std::filesystem;

// Each of the other program's sends is bounded by 20 s: a window that hangs on one ends it then.
constexpr uint32_t kStrangerBoundMs = 120000;

using GameModeOnTheDesktop = UpdaterRunTest;

// The message box requests and the status item name a record of the task's by its address, and
// 2026 would stop the task; another program sends these numbers with addresses of nothing while
// an install runs (held at its first file until the other program has ended). The window takes
// them without acting and the install ends as it would have.
TEST_F(GameModeOnTheDesktop, PrivateMessagesFromAnotherProgramLeaveTheInstallToEnd) {
  const std::string patch = m_sandbox.Downloads() + "/D2019.02.02.0000.0001.patch";
  ASSERT_TRUE(WritePatch(patch, "data/a.bin", 1 << 20));
  const std::string versionFile = m_sandbox.GameFolder() + "/orvyngame.ver";
  ASSERT_TRUE(UpdaterSandbox::WriteFile(m_sandbox.Downloads() + "/GamePatchInstall.list",
                                        "patch_list_version=2\n\"ver_name=2019.02.02.0000.0001\" "
                                        "\"ver_file=" +
                                            versionFile + "\" \"patch_file=" + patch + "\"\n"));
  UpdaterProcess run = Start(GameKeys());
  const platform::WindowHandle window = WaitReady();
  ASSERT_NE(window, platform::NULL_WINDOW);

  const std::vector<uint64_t> values = {0, 0x1234, testsupport::RandomUserAddress()};
  bool started = false;
  std::optional<int> strangerEnded;
  std::string said;
  ASSERT_TRUE(HoldTheInstallWhile(
      run.Id(), m_sandbox.GameFolder() + "/data", "a.bin",
      [&] {
        started = m_caller
                      .Send(window, UPDATER_LINK_GAME_VERSION,
                            *GameVersionRecord{"2019.02.02.0000.0001"}.Encode())
                      .has_value();
      },
      [&] {
        testsupport::StartedProgram stranger(testsupport::MessageStrangerCommand(
            window, {{2027, values}, {2028, values}, {2029, values}, {2026, {0}}}));
        strangerEnded = stranger.Wait(std::chrono::milliseconds(kStrangerBoundMs));
        said = stranger.TakeOutput();
      }));
  ASSERT_TRUE(started);
  ASSERT_TRUE(strangerEnded.has_value()) << said;
  EXPECT_EQ(*strangerEnded, 0) << said;

  ASSERT_TRUE(m_caller.WaitFor(UPDATER_LINK_DONE, kReportBoundMs));
  EXPECT_EQ(m_caller.CountOf(UPDATER_LINK_CANCELLED), 0u);
  EXPECT_EQ(UpdaterSandbox::ReadFile(versionFile), "2019.02.02.0000.0001");
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());
  EXPECT_TRUE(run.StaysRunningFor(100));
  ASSERT_TRUE(m_caller.Send(window, UPDATER_LINK_STOP));
  EXPECT_EQ(run.Wait(kReportBoundMs), 0);
}

}  // namespace
}  // namespace orvyn::updater::harness
