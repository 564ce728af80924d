#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialogs/box_styles.h"
#include "platform/dialogs/dialog_log.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "platform/process/process.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"

namespace orvyn::platform {
namespace {

// A whole program answered through the environment.
TEST(DialogsInAProgram, TheEnvironmentsScriptAnswersAndItsLogShowsTheBox) {
  testsupport::TempFolder temp("dialog-program");
  // Named in two scripts, which no ANSI code page holds together.
  const std::string folder = temp.Path("\xE6\x97\xA5\xE6\x9C\xAC Zo\xC3\xAB");
  testsupport::WriteText(folder + "/script", "no\nfile " + folder + "/saved\n");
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

// Programs that answer their boxes from the environment at the same time share one log: every
// line of each lands whole.
TEST(DialogsInAProgram, ProgramsThatLogAtOnceKeepEveryLineWhole) {
  testsupport::TempFolder temp("dialog-log");
  const std::string log = temp.Path("log");
  constexpr int kPrograms = 4;
  constexpr int kBoxes = 200;
  std::vector<ProcessStart> programs;
  {
    testsupport::ScopedEnv logged(BOX_LOG_VARIABLE, log);
    for (int i = 0; i < kPrograms; ++i)
      programs.push_back(StartProcess({DIALOG_TEST_PROGRAM, std::to_string(kBoxes)}));
  }
  for (ProcessStart& program : programs) {
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(program.process.Wait(60'000), IDYES);  // each box takes its default button
  }
  const std::vector<DialogLogEntry> entries = ReadDialogLog(log);
  EXPECT_EQ(entries.size(), static_cast<size_t>(kPrograms * (kBoxes + 1)));
  size_t boxes = 0;
  for (const DialogLogEntry& entry : entries)
    boxes += entry.isBox && entry.text == "Exit HALCYON?" && entry.answer == IDYES ? 1 : 0;
  EXPECT_EQ(boxes, static_cast<size_t>(kPrograms * kBoxes));
}

}  // namespace
}  // namespace orvyn::platform
