/*
 * Starts a small printing program and checks what StartedProgram and RunProgram hand back: output
 * lines, the exit status, a failed start and a forced end. The 60 s limits only bound a hang; the
 * short ones are for cases where no answer is expected or where it must already be there.
 */
#include "testsupport/started_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "testsupport/run_program.h"

namespace orvyn::testsupport {
namespace {

using namespace std::chrono_literals;

TEST(StartedProgram, EveryArgumentArrivesWholeAndTheStatusComesBack) {
  // Arguments that quoting on a command line can spoil: blanks, an empty one, a quote, and
  // backslashes at the end or before a quote.
  const std::vector<std::string> texts = {
      "plain", "two words", "", "quote \" inside", "trailing backslash\\", "back\\\\slashes \\\""};
  std::vector<std::string> argv = {PRINTING_PROGRAM, "7"};
  argv.insert(argv.end(), texts.begin(), texts.end());
  StartedProgram program(argv);
  ASSERT_TRUE(program.Started());
  for (const std::string& text : texts)
    EXPECT_EQ(program.ReadLine(60s), text);
  EXPECT_EQ(program.ReadLine(60s), std::nullopt);  // the output ended with the program
  EXPECT_EQ(program.Wait(60s), 7);
}

TEST(StartedProgram, AProgramThatRunsOnIsEndedOnRequestAndWithTheObject) {
  StartedProgram program({PRINTING_PROGRAM, "forever", "ready"});
  ASSERT_TRUE(program.Started());
  ASSERT_EQ(program.ReadLine(60s), "ready");
  EXPECT_EQ(program.Wait(50ms), std::nullopt);
  program.Kill();
  // Only that it ended is checked, not with which status.
  EXPECT_NE(program.Wait(60s), std::nullopt);
  EXPECT_EQ(program.ReadLine(60s), std::nullopt);
  {
    // Neither killed nor waited for here, so its end is left to the destructor.
    StartedProgram left({PRINTING_PROGRAM, "forever", "ready"});
    ASSERT_EQ(left.ReadLine(60s), "ready");
  }  // must not hang
}

TEST(StartedProgram, AProgramThatCannotStartIsReported) {
  StartedProgram program({"no/such/program"});
  EXPECT_FALSE(program.Started());
  EXPECT_EQ(program.ReadLine(10ms), std::nullopt);
  EXPECT_EQ(RunProgram({"no/such/program"}), -1);
}

TEST(StartedProgram, WhatItWroteBeforeItsEndIsThereOnceItHasEnded) {
  StartedProgram program({PRINTING_PROGRAM, "0", "one", "two"});
  ASSERT_EQ(program.Wait(60s), 0);
  // After Wait, a zero limit shows that the lines were already at hand.
  EXPECT_EQ(program.ReadLine(0ms), "one");
  EXPECT_EQ(program.ReadLine(0ms), "two");
  EXPECT_EQ(program.TakeOutput(), "");
}

TEST(RunProgram, WaitsForTheStatusAndEndsAProgramPastTheLimit) {
  EXPECT_EQ(RunProgram({PRINTING_PROGRAM, "3", "out"}, 60s), 3);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunProgram({PRINTING_PROGRAM, "forever"}, 200ms), -1);
  // The program never ends by itself, so the limit must have ended it; 50 s leaves room for a slow
  // machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 50s);
}

}  // namespace
}  // namespace orvyn::testsupport
