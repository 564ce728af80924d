#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialogs/box_styles.h"
#include "platform/dialogs/dialog_log.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "platform/process/process.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"

namespace orvyn::platform {
namespace {

// A whole program answered through the environment.
TEST(DialogsInAProgram, TheEnvironmentsScriptAnswersAndItsLogShowsTheBox) {
  testsupport::TempFolder temp("dialog-program");
  const std::string folder = temp.Root();
  temp.Write("script", "no\nfile " + folder + "/saved\n");
  ProcessStart scripted = [&] {
    testsupport::ScopedEnv script(BOX_SCRIPT_VARIABLE, folder + "/script");
    testsupport::ScopedEnv log(BOX_LOG_VARIABLE, folder + "/log");
    return StartProcess({DIALOG_TEST_PROGRAM});
  }();
  ASSERT_TRUE(scripted.Started());
  EXPECT_EQ(scripted.process.Wait(30'000), IDNO);
  const std::vector<DialogLogEntry> log = ReadDialogLog(folder + "/log");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].textId, 410);
  EXPECT_EQ(log[0].text, "Exit HALCYON?");
  EXPECT_EQ(log[0].answer, IDNO);
  EXPECT_EQ(log[1].chosenPath, folder + "/saved");
}

}  // namespace
}  // namespace orvyn::platform
