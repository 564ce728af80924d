/*
 * Runs boot and game installs and the file check through the PatchClient functions, against small
 * patches built in a temporary folder. The fixture points the shared state block at that folder. A
 * test writes a patch, starts an install and polls it until the result is no longer "running",
 * then looks at the files, the progress or the calling thread's codes. The cancel flag and the
 * codes would carry over from one test to the next, so the fixture clears them.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "foundation/errors/error_code_stack.h"
#include "patch/engine/engine_codes.h"
#include "patch/engine/tests/engine_test_support.h"
#include "patch/engine_client/patch_client_install.h"
#include "testsupport/utf8_path.h"
#include "tools/patchgen/arcpack_builder.h"
#include "tools/patchgen/patch_description.h"

namespace orvyn::patch {
namespace {

namespace ecs = foundation::ErrorCodeStack;
using foundation::Utf8String;
using testing::Bytes;
using testing::TempDir;

TEST(ExpansionOfPath, FindsTheExpansionNumber) {
  struct Case {
    const char* path;
    int32_t expected;
  };
  // The last install folder in the path decides, so "arcpack/ex2/x/arcpack/orvyn/y" gives 0, not
  // 2. The folder name must match whole: "a and movie" is not "movie", so that path stays at 2.
  // Letter case counts, and 256 is out of range and gives 0.
  const Case cases[] = {
      {"game/arcpack/ex1/a.dat0", 1},
      {"game/arcpack/ex10/a.dat0", 10},
      {"movie/ex3/intro.bk2", 3},
      {"arcpack/ex256/a.dat0", 0},
      {"arcpack/ex2/x/arcpack/orvyn/y", 0},
      {"arcpack/ex2/a and movie/ex3/b", 2},
      {"arcpack/orvyn/0a0000.win32.dat0", 0},
      {"readme.txt", 0},
      {"ARCPACK/EX1/a", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PatchClient::ExpansionOfPath(c.path), c.expected) << c.path;
}

struct ClientInstall : ::testing::Test {
  ClientInstall() {
    // Only the game folder is made here. A test that writes a patch must first create the
    // downloads folder, or WriteTo fails.
    std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("game")));
    PatchClientState& state = GetPatchClientState();
    state.targetFolder = dir.Path("game");
    state.downloadFolder = dir.Path("downloads");
    state.installCancel.store(false);
  }
  ~ClientInstall() override {
    ecs::Clear();
    GetPatchClientState().installCancel.store(false);
  }
  // Polls at most 20000 times with a millisecond between polls, so a stuck install gives at least
  // 20 seconds and then returns "running", which fails the caller's expectation instead of hanging
  // the suite.
  int32_t PollUntilDone(bool boot) {
    int32_t result = INSTALL_RESULT_RUNNING;
    for (int i = 0; i < 20000 && result == INSTALL_RESULT_RUNNING; ++i) {
      result = boot ? PatchClient::PollBootInstall() : PatchClient::PollGameInstall();
      if (result == INSTALL_RESULT_RUNNING) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return result;
  }
  // A patch of one 1 MiB game file in 4 KiB pieces: long enough to be busy for a while.
  bool WriteMiBPatch() {
    tools::GeneratedPatch g;
    g.patch.Header(3, 0, 0);
    // 1 MiB in pieces of 4096 bytes makes 256 pieces.
    tools::AddGameFile(g, "a.bin", testing::Pattern(1 << 20, 3), true, 4096);
    g.patch.Eof();
    std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("downloads")));
    return g.patch.WriteTo(dir.Native("downloads/p.patch"));
  }
  TempDir dir;
};

TEST_F(ClientInstall, InstallThenCheckTheGameFolder) {
  tools::GeneratedPatch g;
  g.patch.Header(3, 0, 0);
  // The two sets differ in their second number: 0x0000 gives the orvyn files counted below, 0x0200
  // gives those of expansion 2.
  tools::AddArcPackSet(g, 0x0a, 0x0000, testing::Pattern(50000, 1), false);
  tools::AddArcPackSet(g, 0x0a, 0x0200, testing::Pattern(50000, 2), false);
  tools::AddGameFile(g, "readme.txt", Bytes{'r'}, false);
  // The list holds what readme.txt should contain, which is what the check later compares the file
  // on disk with.
  tools::AddGameFile(g, "fileinfo.fiin",
                     tools::MakeFileInfoList({{"readme.txt", Bytes{'r'}}}, false), false);
  g.patch.Eof();
  // The first write fails while the downloads folder does not exist; the second half then creates
  // it and writes again.
  ASSERT_TRUE(
      g.patch.WriteTo(dir.Native("downloads/p.patch")) ||
      (std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("downloads"))) &&
       g.patch.WriteTo(dir.Native("downloads/p.patch"))));
  ASSERT_EQ(PatchClient::StartGameInstall(dir.Path("downloads/p.patch")), INSTALL_RESULT_STARTED);
  ASSERT_EQ(PollUntilDone(false), INSTALL_RESULT_DONE);
  uint64_t done = 0, total = 0;
  PatchClient::GetInstallProgress(&done, &total);
  EXPECT_LE(done, total);

  // Expansion 2 is beyond the limit of 1: its files are left out of the check.
  EXPECT_EQ(PatchClient::StartFileCheck(1), 0);
  int steps = 0;
  // The step count bounds the loop, so a check that never ends fails the test by its totals
  // instead of hanging.
  while (PatchClient::StepFileCheck() && steps < 1000)
    ++steps;
  EXPECT_EQ(PatchClient::GetFileCheckErrorCode(), 0);
  PatchClient::GetFileCheckProgress(&done, &total);
  // The total is in bytes: the data file, the index and the single byte of readme.txt. The list
  // file itself adds nothing, and neither do the expansion 2 files.
  uint64_t expected = g.game.Files().at("arcpack/orvyn/0a0000.win32.dat0").size() +
                      g.game.Files().at("arcpack/orvyn/0a0000.win32.index").size() + 1;
  EXPECT_EQ(total, expected);
  EXPECT_EQ(done, total);

  // The new text is also one byte long, so the size still matches and only the hash can tell the
  // difference.
  testing::WriteText(dir.Native("game/readme.txt"), "R");
  PatchClient::StartFileCheck(1);
  // The count goes on from the first check, which used at most 1000, so at least 1000 steps remain
  // for this one.
  while (PatchClient::StepFileCheck() && steps < 2000)
    ++steps;
  EXPECT_EQ(PatchClient::GetFileCheckErrorCode(), ERR_LIST_FILE_HASH);
  EXPECT_STREQ(PatchClient::GetFileCheckErrorFile().CStr(), "readme.txt");
}

TEST_F(ClientInstall, ThePollThatFindsTheInstallDoneLeavesItsFinalProgress) {
  ASSERT_TRUE(WriteMiBPatch());
  ASSERT_EQ(PatchClient::StartGameInstall(dir.Path("downloads/p.patch")), INSTALL_RESULT_STARTED);
  // Waits on the installer itself, without polling, so that the poll below is the first to see the
  // end and has to bring the final progress along.
  for (int i = 0; i < 20000 && PatchClient::AttachEngine().gameInstaller.IsBusy(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(PatchClient::PollGameInstall(), INSTALL_RESULT_DONE);
  uint64_t done = 0, total = 0;
  PatchClient::GetInstallProgress(&done, &total);
  // Progress is measured in bytes of the patch file, not in bytes written to the game folder.
  EXPECT_EQ(total,
            std::filesystem::file_size(testsupport::Utf8Path(dir.Native("downloads/p.patch"))));
  EXPECT_EQ(done, total);
}

TEST_F(ClientInstall, CancelIsRepeatedUntilTheInstallReportsIt) {
  ASSERT_TRUE(WriteMiBPatch());
  ASSERT_EQ(PatchClient::StartBootInstall(dir.Path("downloads/p.patch")), INSTALL_RESULT_STARTED);
  PatchClient::RequestInstallCancel();
  EXPECT_EQ(PollUntilDone(true), INSTALL_RESULT_CANCELLED);
  // Reporting the cancel uses the flag up, so the next install does not see it.
  EXPECT_FALSE(GetPatchClientState().installCancel.load());
  // A cancelled install leaves no codes, unlike a failed one.
  EXPECT_TRUE(ecs::IsEmpty());
}

TEST_F(ClientInstall, FinishedInstallReportsDoneEvenWithACancelFlag) {
  tools::ZiPatchBuilder b;
  // A header and an end with no commands between them, so the install has nothing to change.
  b.Header(3, 0, 0).Eof();
  std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("downloads")));
  ASSERT_TRUE(b.WriteTo(dir.Native("downloads/p.patch")));
  ASSERT_EQ(PatchClient::StartGameInstall(dir.Path("downloads/p.patch")), INSTALL_RESULT_STARTED);
  // A poll here would take the result before the cancel is asked for, so the loop watches the busy
  // state only.
  for (int i = 0; i < 20000 && PatchClient::AttachEngine().gameInstaller.IsBusy(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(PatchClient::AttachEngine().gameInstaller.IsBusy());
  PatchClient::RequestInstallCancel();
  EXPECT_EQ(PatchClient::PollGameInstall(), INSTALL_RESULT_DONE);
  // "Done" does not use the flag up. Left set, it would cancel the next install.
  EXPECT_TRUE(GetPatchClientState().installCancel.load());
  // The caller that knows no install runs forgets it before the next one.
  PatchClient::ClearInstallCancel();
  EXPECT_FALSE(GetPatchClientState().installCancel.load());
}

TEST_F(ClientInstall, FailedInstallHandsItsCodesNewestFirst) {
  tools::ZiPatchBuilder b;
  // The game folder is empty, so the folder this command names cannot be found.
  b.Header(3, 0, 0).FileRemoveExpansion("missing", 1).Eof();
  std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("downloads")));
  ASSERT_TRUE(b.WriteTo(dir.Native("downloads/p.patch")));
  ASSERT_EQ(PatchClient::StartGameInstall(dir.Path("downloads/p.patch")), INSTALL_RESULT_STARTED);
  EXPECT_EQ(PollUntilDone(false), INSTALL_RESULT_FAILED);
  auto codes = PatchClient::CopyErrorCodes();
  ASSERT_GE(codes->size(), 2u);
  // The oldest code, at the back, is the cause; the newest, at the front, names the command that
  // failed because of it.
  EXPECT_EQ(codes->back(), ERR_FILEOP_NOT_FOLDER);
  EXPECT_EQ(codes->front(), ERR_ZIP_COMMAND_F);
  EXPECT_NE(std::string(PatchClient::GetErrorDetail().CStr()).find("missing"), std::string::npos);
}

// A boot install writes each program beside itself and puts it in place whole: one that stops on
// the way leaves the program as it was, where a rewrite in place would leave it cut. A game install
// rewrites its files in place.
TEST_F(ClientInstall, ABootInstallThatStopsMidProgramLeavesTheOldProgram) {
  tools::GeneratedPatch g;
  g.patch.Header(3, 0, 0);
  // 1 MiB in pieces of 65536 bytes makes 16 pieces, so the program takes several writes and can
  // fail between them.
  tools::AddGameFile(g, "orvynupdater.exe", testing::Pattern(1 << 20, 3), true, 65536);
  g.patch.Eof();
  std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("downloads")));
  ASSERT_TRUE(g.patch.WriteTo(dir.Native("downloads/p.patch")));
  const std::string program = dir.Native("game/orvynupdater.exe");
  testing::WriteText(program, "the old updater");
  {
    // The faulty file system has to stay in place until polling ends, because the install thread
    // does its writing meanwhile. Leaving the scope restores normal writes for the second install.
    foundation::testing::FaultyFileSystem files;
    files.AddRule(foundation::testing::FaultRule::Fail(foundation::testing::FsOp::Write, EIO,
                                                       "orvynupdater.exe", -1, 4));
    foundation::testing::ScopedFileSystem scoped(files);
    ASSERT_EQ(PatchClient::StartBootInstall(dir.Path("downloads/p.patch")), INSTALL_RESULT_STARTED);
    EXPECT_EQ(PollUntilDone(true), INSTALL_RESULT_FAILED);
  }
  ecs::Clear();
  EXPECT_EQ(testing::ReadText(program), "the old updater");
  // The old program is the sole entry, so the partly written file beside it was removed too.
  EXPECT_EQ(foundation::testing::NamesIn(dir.Native("game")),
            std::vector<std::string>{"orvynupdater.exe"});

  // The same patch again, now without the fault: a failed install does not keep the installer from
  // starting anew.
  ASSERT_EQ(PatchClient::StartBootInstall(dir.Path("downloads/p.patch")), INSTALL_RESULT_STARTED);
  EXPECT_EQ(PollUntilDone(true), INSTALL_RESULT_DONE);
  // Compared inside EXPECT_TRUE so that a mismatch does not print a mebibyte of bytes.
  EXPECT_TRUE(testing::ReadBytes(program) == testing::Pattern(1 << 20, 3));
}

TEST_F(ClientInstall, SecondStartWhileBusyIsRefused) {
  ASSERT_TRUE(WriteMiBPatch());
  ASSERT_EQ(PatchClient::StartBootInstall(dir.Path("downloads/p.patch")), INSTALL_RESULT_STARTED);
  // The first install has not been polled yet, so the installer still counts as busy and refuses
  // at once, with the code on this thread.
  EXPECT_EQ(PatchClient::StartBootInstall(dir.Path("downloads/p.patch")), INSTALL_RESULT_FAILED);
  EXPECT_EQ(ecs::Last(), ERR_INSTALL_BUSY);
  ecs::Clear();
  // The refused start did not disturb the first install, which still runs to its end.
  EXPECT_EQ(PollUntilDone(true), INSTALL_RESULT_DONE);
}

}  // namespace
}  // namespace orvyn::patch
