/*
 * Runs whole installs through PatchInstaller's asynchronous calls and checks what its owner gets
 * back. A test writes a patch into a temporary folder, calls Start, polls IsBusy until the work
 * ends, then calls TakeResult for the outcome. A failed outcome leaves its codes and detail text
 * in the error stack that Codes reads. The fixture clears that stack after each test, so codes
 * don't pass from one to the next.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "foundation/errors/error_code_stack.h"
#include "patch/engine/engine_codes.h"
#include "patch/engine/file_list_store.h"
#include "patch/engine/patch_installer.h"
#include "patch/engine/tests/engine_test_support.h"
#include "testsupport/utf8_path.h"
#include "tools/patchgen/arcpack_builder.h"
#include "tools/patchgen/patch_description.h"

namespace orvyn::patch {
namespace {

namespace ecs = foundation::ErrorCodeStack;
using foundation::Utf8String;
using testing::Bytes;
using testing::TempDir;

// Polls at most 20000 times with a sleep of a millisecond or more, so a stuck install fails its
// test after about 20 seconds or longer instead of hanging it. The last IsBusy call counts an
// install that ended during the final sleep.
bool WaitUntilIdle(PatchInstaller& installer) {
  for (int i = 0; i < 20000 && installer.IsBusy(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return !installer.IsBusy();
}

std::vector<int> Codes() {
  foundation::ErrorCodeList list;
  ecs::CopyToList(list);
  return std::vector<int>(list.begin(), list.end());
}

// The order matters: the file list is made from contents looked up with at(), which throws for a
// path not added yet, so both game files come before it. Eof closes the patch last.
tools::GeneratedPatch DemoPatch() {
  tools::GeneratedPatch g;
  g.patch.Header(3, 3, 0);
  tools::AddGameFile(g, "readme.txt", Bytes{'h', 'i'}, false);
  tools::AddGameFile(g, "movie/intro.bin", testing::Pattern(300000, 1), true);
  tools::AddArcPackSet(g, 0x0a, 0x0000, testing::Pattern(200000, 2), false);
  tools::AddArcPackSet(g, 0x0c, 0x0100, Bytes(90000, 'k'), false);
  std::vector<tools::FileInfoItem> items = {
      {"readme.txt", g.game.Files().at("readme.txt")},
      {"movie/intro.bin", g.game.Files().at("movie/intro.bin")}};
  tools::AddGameFile(g, "fileinfo.fiin", tools::MakeFileInfoList(items, false), false);
  g.patch.Eof();
  return g;
}

struct Installer : ::testing::Test {
  Installer() { std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("install"))); }
  ~Installer() override { ecs::Clear(); }
  PatchInstallRequest Request(const std::string& patch) {
    PatchInstallRequest r;
    r.patchPath = dir.Path(patch);
    r.targetFolder = dir.Path("install");
    r.downloadFolder = dir.Path("downloads");
    return r;
  }
  // Declared before the installer, so it is destroyed after it: the folder outlives the object
  // working in it.
  TempDir dir;
  PatchInstaller installer;
};

TEST_F(Installer, GeneratedPatchInstallsAndChecksClean) {
  tools::GeneratedPatch g = DemoPatch();
  ASSERT_TRUE(g.patch.WriteTo(dir.Native("p.patch")));
  ASSERT_TRUE(installer.Start(Request("p.patch")));
  ASSERT_TRUE(WaitUntilIdle(installer));
  ASSERT_TRUE(installer.TakeResult()) << ::testing::PrintToString(Codes());
  uint64_t done = 0, total = 0;
  installer.GetProgress(&done, &total);
  EXPECT_EQ(done, total);
  // Progress is counted in bytes of the patch, not in bytes installed, so the total equals the
  // size of the built patch.
  EXPECT_EQ(total, g.patch.Build().size());
  for (const auto& [path, content] : g.game.Files()) {
    EXPECT_EQ(testing::ReadBytes(dir.Native("install/" + path)), content) << path;
  }

  FileListStore store;
  ASSERT_TRUE(store.Load(dir.Path("install")));
  EXPECT_EQ(store.FilesToCheck().size(), 5u);
  uint64_t pair[2];
  // The cap of 1000 steps ends the loop even if Step never reports the check as done.
  for (int i = 0; i < 1000 && store.Step(pair); ++i) {
  }
  EXPECT_EQ(store.FailingCode(), 0);
  EXPECT_EQ(pair[0], pair[1]);

  // One flipped byte in a data file's region fails the check on that file.
  Bytes data = testing::ReadBytes(dir.Native("install/arcpack/ex1/0c0100.win32.dat0"));
  // Flips one bit at offset 2068 and leaves the length as it was, so the region's hash is what
  // gives the change away.
  data[2048 + 20] ^= 0x40;
  testing::WriteBytes(dir.Native("install/arcpack/ex1/0c0100.win32.dat0"), data);
  FileListStore again;
  again.Load(dir.Path("install"));
  for (int i = 0; i < 1000 && again.Step(pair); ++i) {
  }
  EXPECT_EQ(again.FailingCode(), ERR_CHECK_REGION_HASH);
  EXPECT_EQ(std::string(again.FailingName().CStr()),
            dir.Native("install/arcpack/ex1/0c0100.win32.dat0"));
}

TEST_F(Installer, SecondStartWhileBusyIsRefused) {
  ASSERT_TRUE(DemoPatch().patch.WriteTo(dir.Native("p.patch")));
  ASSERT_TRUE(installer.Start(Request("p.patch")));
  EXPECT_FALSE(installer.Start(Request("p.patch")));
  EXPECT_EQ(ecs::Last(), ERR_INSTALL_BUSY);
  ASSERT_TRUE(WaitUntilIdle(installer));
  EXPECT_TRUE(installer.TakeResult());
  // Accepted again once finished.
  ASSERT_TRUE(installer.Start(Request("p.patch")));
  ASSERT_TRUE(WaitUntilIdle(installer));
  EXPECT_TRUE(installer.TakeResult());
}

TEST_F(Installer, CancelBeforeTheWalkIsAcknowledged) {
  ASSERT_TRUE(DemoPatch().patch.WriteTo(dir.Native("p.patch")));
  ASSERT_TRUE(installer.Start(Request("p.patch")));
  EXPECT_EQ(installer.RequestCancel(), 0);
  // The second answer depends on how far the worker has got with the first request, so either
  // value is accepted.
  int32_t second = installer.RequestCancel();
  EXPECT_TRUE(second == 1 || second == 2);
  ASSERT_TRUE(WaitUntilIdle(installer));
  // A code left over from before: TakeResult must return false for the cancelled install and also
  // empty the stack, since a cancel carries no error codes.
  ecs::Push(77);
  EXPECT_FALSE(installer.TakeResult());
  EXPECT_TRUE(ecs::IsEmpty());
  EXPECT_FALSE(testing::Exists(dir.Native("install/readme.txt")));
  // The next install starts with a clean cancel word.
  ASSERT_TRUE(installer.Start(Request("p.patch")));
  ASSERT_TRUE(WaitUntilIdle(installer));
  EXPECT_TRUE(installer.TakeResult());
}

TEST_F(Installer, FailureHandsTheCodesAndDetailToTheCaller) {
  tools::ZiPatchBuilder b;
  b.Header(3, 0, 0).FileRemoveExpansion("not-there", 1).Eof();
  ASSERT_TRUE(b.WriteTo(dir.Native("p.patch")));
  ASSERT_TRUE(installer.Start(Request("p.patch")));
  ASSERT_TRUE(WaitUntilIdle(installer));
  EXPECT_FALSE(installer.TakeResult());
  std::vector<int> codes = Codes();
  ASSERT_FALSE(codes.empty());
  // The front of the list is the oldest code, the one pushed where the failure began; codes of the
  // callers follow it.
  EXPECT_EQ(codes.front(), ERR_FILEOP_NOT_FOLDER);
  EXPECT_NE(std::string(ecs::GetMessage().CStr()).find("not-there"), std::string::npos);
}

TEST_F(Installer, MissingPatchFailsWithItsCode) {
  PatchInstallRequest r = Request("missing.patch");
  // Start accepts a patch that doesn't exist. The failure comes later, through TakeResult.
  ASSERT_TRUE(installer.Start(r));
  ASSERT_TRUE(WaitUntilIdle(installer));
  EXPECT_FALSE(installer.TakeResult());
  EXPECT_EQ(Codes(), std::vector<int>{ERR_APPLY_NO_PATCH});
}

}  // namespace
}  // namespace orvyn::patch
