// The updater's private messages on the desktop, where any program may send them.
#include "platform/ui/win32_api.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/ui/hwnd.h"
#include "updater/harness/tests/updater_fixture.h"
#include "updater/link/caller_link_records.h"

namespace orvyn::updater::harness {
namespace {

namespace fs = std::filesystem;

using GameModeOnTheDesktop = UpdaterRunTest;

// The message box requests and the status item name a record of the task's by its address;
// another program sends the same numbers with addresses of nothing while an install runs. The
// window takes them without acting and the install ends as it would have.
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
  ASSERT_TRUE(m_caller.Send(window, UPDATER_LINK_GAME_VERSION,
                            *GameVersionRecord{"2019.02.02.0000.0001"}.Encode()));

  const HWND updater = platform::ToNativeWindow(window);
  const WPARAM pointers[] = {0, 0x1234, static_cast<WPARAM>(0x7FF6DEAD0000ull & UINTPTR_MAX)};
  for (const UINT message : {2027u, 2028u, 2029u}) {
    for (const WPARAM pointer : pointers) {
      SCOPED_TRACE(std::to_string(message) + " " + std::to_string(pointer));
      DWORD_PTR answer = 1;
      EXPECT_NE(::SendMessageTimeoutW(updater, message, pointer, 0, SMTO_ABORTIFHUNG,
                                      kReportBoundMs, &answer),
                0);
      EXPECT_EQ(answer, 0u);
    }
  }

  ASSERT_TRUE(m_caller.WaitFor(UPDATER_LINK_DONE, kReportBoundMs));
  EXPECT_EQ(UpdaterSandbox::ReadFile(versionFile), "2019.02.02.0000.0001");
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());
  ASSERT_TRUE(m_caller.Send(window, UPDATER_LINK_STOP));
  EXPECT_EQ(run.Wait(kReportBoundMs), 0);
}

}  // namespace
}  // namespace orvyn::updater::harness
