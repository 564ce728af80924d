/*
 * Runs the same check over the same made-up game folder with and without helpers, and expects the
 * outcomes to match step for step. RunCheck drives a FileListStore to its end and gathers what its
 * caller sees into an Outcome; the run with no helpers is the yardstick for the others. Two
 * further tests work on the lifetime and independence of the helpers, with pipes standing in for
 * files that keep a reader waiting. The last asks how many helpers a thread tied to one processor
 * gets. Error codes outlive a store, so the runs end by clearing them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "patch/engine/engine_codes.h"
#include "patch/engine/file_check_ahead.h"
#include "patch/engine/file_list_store.h"
#include "patch/engine/tests/engine_test_support.h"
#include "patch/engine/tests/pipe_file.h"
#include "platform/threads/thread_calls.h"
#include "testsupport/utf8_path.h"
#include "tools/patchgen/arcpack_builder.h"

namespace orvyn::patch {
namespace {

namespace ecs = foundation::ErrorCodeStack;
using testing::Bytes;
using testing::Pattern;
using testing::TempDir;
using testing::WriteBytes;

// Everything a caller of the check sees, step by step.
struct Outcome {
  std::vector<std::string> steps;  // "more done/total" after each step
  int32_t code = 0;
  std::string name;
  // Taken from the error stack, not from the store, so a code left there by a helper's file would
  // show as a difference.
  int lastCode = 0;

  bool operator==(const Outcome&) const = default;
};

// Helpers of 0 gives the check alone. The result of Load is not looked at, since a failure there
// still shows in the codes. The step limit turns a check that never ends into a mismatch or a long
// list, not a hang.
Outcome RunCheck(const std::string& folder, unsigned helpers) {
  Outcome outcome;
  FileListStore store(helpers);
  store.Load(Utf8String(folder.c_str()));
  uint64_t pair[2] = {0, 0};
  bool more = true;
  while (more && outcome.steps.size() < 100000) {
    more = store.Step(pair);
    outcome.steps.push_back(std::to_string(more) + " " + std::to_string(pair[0]) + "/" +
                            std::to_string(pair[1]));
  }
  outcome.code = store.FailingCode();
  outcome.name = store.FailingName().CStr();
  outcome.lastCode = ecs::Last();
  ecs::Clear();
  return outcome;
}

// Changes one bit and leaves the size alone, so only a hash can notice. The offset must lie inside
// the file, as the index is not checked.
void Flip(const std::string& path, size_t offset) {
  Bytes bytes = testing::ReadBytes(path);
  bytes[offset] ^= 0x10;
  WriteBytes(path, bytes);
}

// An install with data files, index files and a list of files of one and of several pieces; with
// a data file whose region takes several steps when asked for.
void MakeInstall(const std::string& game, bool largeRegion) {
  WriteBytes(game + "/arcpack/orvyn/000000.win32.dat0", tools::MakeDataFile(Pattern(128 * 40, 1)));
  WriteBytes(game + "/arcpack/orvyn/000000.win32.index",
             tools::MakeIndexFile({Pattern(300, 2), {}, Pattern(200, 3)}));
  // One step hashes at most 50 MiB, so the large region needs a second step for its last 384
  // bytes. The small one is 8,960 bytes.
  const size_t region = largeRegion ? (50u << 20) + 128 * 3 : 128 * 70;
  WriteBytes(game + "/arcpack/orvyn/0a0000.win32.dat0", tools::MakeDataFile(Pattern(region, 4)));
  WriteBytes(game + "/arcpack/ex1/020000.win32.dat1", tools::MakeDataFile(Pattern(128 * 9, 5)));
  std::vector<tools::FileInfoItem> listed = {{"a.txt", Pattern(10, 6)},
                                             {"big/b.bin", Pattern(1300000, 7)},
                                             {"empty", {}},
                                             {"c.bin", Pattern(524288, 8)}};
  for (const auto& item : listed)
    WriteBytes(game + "/data/" + item.name, item.content);
  WriteBytes(game + "/data/fileinfo.fiin", tools::MakeFileInfoList(listed, false));
}

TEST(FileCheckAhead, StepsResultsAndFirstFailureAreThoseOfTheCheckAlone) {
  struct Case {
    const char* name;
    bool largeRegion;
    std::function<void(const std::string& game)> spoil;
    int32_t code;
  };
  const Case cases[] = {
      {"sound", true, [](const std::string&) {}, 0},
      {"a region of several steps", true,
       [](const std::string& g) {
         // The region starts at 2,048, so this is byte 200 of the 384 left for the second step:
         // the first 50 MiB are good.
         Flip(g + "/arcpack/orvyn/0a0000.win32.dat0", (50u << 20) + 2048 + 200);
       },
       ERR_CHECK_REGION_HASH},
      {"a header, and a later region", false,
       [](const std::string& g) {
         // Both files are bad, and a helper may well meet the second fault first. The index file
         // comes earlier in the check, so its code must win.
         Flip(g + "/arcpack/orvyn/000000.win32.index", 1024 + 30);
         Flip(g + "/arcpack/orvyn/0a0000.win32.dat0", 4000);
       },
       ERR_CHECK_INDEX_BLOCK_HASH},
      {"a listed file's last piece", false,
       [](const std::string& g) { Flip(g + "/data/big/b.bin", 1299999); }, ERR_LIST_FILE_HASH},
      {"a listed file of another size", false,
       [](const std::string& g) { WriteBytes(g + "/data/c.bin", Pattern(10, 8)); },
       ERR_LIST_FILE_SIZE},
      {"a listed file missing, and an earlier data file cut short", false,
       [](const std::string& g) {
         std::filesystem::remove(testsupport::Utf8Path(g + "/data/a.txt"));
         Bytes cut = testing::ReadBytes(g + "/arcpack/ex1/020000.win32.dat1");
         // The file shrinks from 3,200 to 3,072 bytes, still a multiple of 128, so its size passes
         // and its region runs past the end. Data files come before listed ones, hence the
         // region's code and not that of the missing a.txt.
         cut.erase(cut.end() - std::min<ptrdiff_t>(128, std::ssize(cut)), cut.end());
         WriteBytes(g + "/arcpack/ex1/020000.win32.dat1", cut);
       },
       ERR_CHECK_REGION_HASH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string game = dir.Native("game");
    MakeInstall(game, c.largeRegion);
    c.spoil(game);
    const Outcome alone = RunCheck(game, 0);
    // Pins the yardstick itself; without it, runs that are wrong in the same way would pass.
    EXPECT_EQ(alone.code, c.code);
    for (unsigned helpers : {1u, 4u}) {
      SCOPED_TRACE(helpers);
      EXPECT_EQ(RunCheck(game, helpers), alone);
    }
  }
}

TEST(FileCheckAhead, StoppingMidwayLeavesNoHelperBehind) {
  TempDir dir;
  MakeInstall(dir.Native("game"), true);
  // Zero to five steps taken, so the store is destroyed at different points of the check, the
  // first time before any step.
  for (int steps = 0; steps < 6; ++steps) {
    FileListStore store(4);
    store.Load(dir.Path("game"));
    uint64_t pair[2];
    for (int i = 0; i < steps && store.Step(pair); ++i) {
    }
    // The store goes with its helpers still reading ahead.
  }
  ecs::Clear();
}

TEST(FileCheckAhead, AHelperHeldOnOneFileDoesNotHoldTheOthers) {
  if (!testing::PipeFile::Supported())
    GTEST_SKIP() << "no file in a Windows folder can hold its reader";
  TempDir dir;
  const std::string folder = dir.Native("game");
  // A reader of this pipe waits until something is written or the pipe is closed, which keeps one
  // helper busy for as long as the test likes.
  testing::PipeFile held(folder + "/000000.win32.dat0");
  testing::PipeFile last(folder + "/zzzzzz.win32.dat0");
  ASSERT_TRUE(held.IsOpen());
  ASSERT_TRUE(last.IsOpen());
  const auto prefix = static_cast<int32_t>(folder.size());
  {
    // Two helpers are the fewest that can show this: one is held, one is free.
    FileCheckAhead ahead(2);
    ahead.AddArcPackFile(dir.Path("game/000000.win32.dat0"), prefix, 0);
    const Bytes small = tools::MakeDataFile(Pattern(128 * 4, 1));
    for (int i = 1; i <= 12; ++i) {
      const std::string name = "game/" + std::to_string(100000 + i) + ".win32.dat0";
      WriteBytes(dir.Native(name), small);
      ahead.AddArcPackFile(dir.Path(name), prefix, small.size());
    }
    ahead.AddArcPackFile(dir.Path("game/zzzzzz.win32.dat0"), prefix, 0);
    // While one helper waits on the first file, the other goes through the small ones and reaches
    // the last.
    EXPECT_TRUE(last.Feed(1024, std::chrono::seconds(20)));
    // Closed inside the block, while the helpers still exist: one waiting on a pipe needs its read
    // to end before it can finish.
    held.Close();
    last.Close();
  }
  ecs::Clear();
}

TEST(FileCheckAhead, NoHelpersOnASingleProcessor) {
  // The one processor is one the process may use: a machine may hold it away from the first.
  uint64_t process_mask = 0;
  uint64_t system_mask = 0;
  ASSERT_TRUE(platform::GetProcessAffinityMask(&process_mask, &system_mask));
  ASSERT_NE(process_mask, 0u);
  // Keeps the lowest set bit only: for a mask of 1100 in binary, the negated value ends in 0100,
  // and the two share just 0100.
  const uint64_t one = process_mask & (~process_mask + 1);
  // Not a plausible answer, so if the thread gives up before asking, the comparison with 0 fails.
  unsigned helpers = 99;
  // A thread of its own takes the affinity with it when it ends; the thread running the tests
  // keeps its processors. A failed ASSERT in here leaves only the lambda.
  std::thread pinned([&] {
    ASSERT_TRUE(platform::SetCurrentThreadAffinityMask(one));
    helpers = FileCheckAhead::HelpersForCallingThread();
  });
  pinned.join();
  EXPECT_EQ(helpers, 0u);
}

}  // namespace
}  // namespace orvyn::patch
