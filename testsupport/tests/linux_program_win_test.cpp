// Windows tests start the Linux build's helper programs; Wine runs those detached.
#include <gtest/gtest.h>

#include <chrono>

#include "testsupport/host_path.h"
#include "testsupport/run_program.h"
#include "testsupport/started_program.h"
#include "testsupport/temp_folder.h"

namespace orvyn::testsupport {
namespace {

using namespace std::chrono_literals;

TEST(LinuxProgram, OutputAndStatusComeBackAndAHostPathReachesTheSameFile) {
  TempFolder folder("orvyn-linux-program-test");
  folder.Write("note.txt", "written on Windows");
  // The lone "sh" becomes $0, so the text is $1 and the host path $2. The bare echo ends the line
  // that cat leaves open, as note.txt has no newline.
  StartedProgram program({"/bin/sh", "-c", "echo \"$1\"; cat \"$2\"; echo; exit 5", "sh",
                          "two words", HostPath(folder / "note.txt")});
  ASSERT_TRUE(program.Started());
  EXPECT_EQ(program.ReadLine(60s), "two words");
  EXPECT_EQ(program.ReadLine(60s), "written on Windows");
  EXPECT_EQ(program.ReadLine(60s), std::nullopt);
  EXPECT_EQ(program.Wait(60s), 5);
}

TEST(LinuxProgram, OneThatRunsOnIsEnded) {
  // exec puts sleep in the shell's place, so the kill has to end sleep itself and not a shell
  // around it.
  StartedProgram program({"/bin/sh", "-c", "echo ready; exec sleep 600"});
  ASSERT_EQ(program.ReadLine(60s), "ready");
  EXPECT_EQ(program.Wait(50ms), std::nullopt);
  program.Kill();
  // 137: the shell's way of reporting an end by signal, 128 plus the number, here 9 for SIGKILL.
  EXPECT_EQ(program.Wait(60s), 128 + 9);
  EXPECT_EQ(RunProgram({"/bin/sh", "-c", "exit 4"}), 4);
}

}  // namespace
}  // namespace orvyn::testsupport
