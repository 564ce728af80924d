/*
 * Drives PatchInstallManager through lists of tiny real patches, both on the calling thread and on
 * a separate one. A test builds its patches on disk, sets callbacks where it needs them, calls
 * Start and usually reads the outcome with TakeResult. The callbacks run inside the install, so
 * tests use them to look at progress midway, to refuse a file or to pause. After a Start on a
 * separate thread, the test polls IsPaused or IsBusy before judging the state.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "foundation/errors/error_code_stack.h"
#include "patch/engine/engine_codes.h"
#include "patch/engine/patch_install_manager.h"
#include "patch/engine/tests/engine_test_support.h"
#include "testsupport/utf8_path.h"

namespace orvyn::patch {
namespace {

namespace ecs = foundation::ErrorCodeStack;
using foundation::Utf8String;
using testing::Bytes;
using testing::TempDir;

struct ListInstall : ::testing::Test {
  ListInstall() { std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("game"))); }
  // The error stack is not part of the fixture, so codes left on it could reach the next test.
  ~ListInstall() override { ecs::Clear(); }
  // The patch adds one file whose content is its own name. The size is what the list claims, not
  // the patch's measured length, so tests can choose easy weights.
  PatchInstallFile Entry(const std::string& name, const std::string& file, uint64_t size,
                         uint32_t items = 4) {
    tools::ZiPatchBuilder b;
    b.Header(3, items, 0).FileAdd(file, 0, Bytes(file.begin(), file.end())).Eof();
    EXPECT_TRUE(b.WriteTo(dir.Native(name)));
    PatchInstallFile entry;
    entry.path = dir.Path(name);
    entry.size = size;
    return entry;
  }
  // Declared before manager and so destroyed after it: a list still running ends before its folder
  // object goes.
  TempDir dir;
  PatchInstallManager manager;
};

TEST_F(ListInstall, InstallsTheListInOrderWithWeightsAndProgress) {
  std::vector<PatchInstallFile> list = {Entry("1.patch", "a", 1), Entry("2.patch", "b", 1),
                                        Entry("3.patch", "c", 2)};
  std::vector<std::string> seen;
  float overallAtHalf = -1;
  uint64_t bytesDoneInThird = 0, bytesTotalInThird = 0;
  manager.OnFileHeader = [&](const Utf8String& label, const PatchInstallFile& entry, uint64_t index,
                             int32_t count) {
    seen.push_back(std::string(label.CStr()) + " " + std::to_string(index) + " " +
                   std::to_string(count) + " " + entry.path.CStr());
    // The header callback comes twice per file, so the test on overallAtHalf keeps the events from
    // being added again. Two of 4 items make this file 50 percent done. File 0 counts in full and
    // this one by half, so the overall value is 25 + 12.5 = 37.5.
    if (index == 1 && overallAtHalf < 0) {
      manager.Impl().OnItemEvent("x", true);
      manager.Impl().OnItemEvent("y", true);
      int32_t state;
      uint64_t current;
      float file;
      manager.GetProgress(&state, &current, &overallAtHalf, &file);
      EXPECT_EQ(state, LIST_RUNNING);
      EXPECT_EQ(current, 1u);
      EXPECT_FLOAT_EQ(file, 50.f);
    }
    if (index == 2) {
      int32_t state;
      uint64_t current;
      // The two files before this one have sizes 1 + 1, so at least 2 bytes are done, out of 1 + 1
      // + 2 = 4.
      manager.GetByteProgress(&state, &current, &bytesDoneInThird, &bytesTotalInThird);
    }
  };
  std::vector<bool> done;
  manager.OnFileDone = [&](const Utf8String&, const PatchInstallFile&, uint64_t, bool ok) {
    done.push_back(ok);
    return true;
  };
  // With false the list runs on this thread, so the values collected by the callbacks are complete
  // once Start returns.
  ASSERT_TRUE(manager.Start("demo", list, PATCH_TYPE_ZIPATCH, dir.Path("game"), false));
  EXPECT_EQ(manager.Impl().Weights(), (std::vector<float>{0.25f, 0.25f, 0.5f}));
  EXPECT_FLOAT_EQ(overallAtHalf, 37.5f);
  EXPECT_EQ(done, (std::vector<bool>{true, true, true}));
  ASSERT_EQ(seen.size(), 6u);  // the header is seen in the check and in the walk
  EXPECT_EQ(seen[0], "demo 0 4 " + dir.Native("1.patch"));
  EXPECT_GE(bytesDoneInThird, 2u);
  EXPECT_EQ(bytesTotalInThird, 4u);
  EXPECT_EQ(testing::ReadText(dir.Native("game/c")), "c");
  bool success = false;
  EXPECT_TRUE(manager.TakeResult(&success));
  EXPECT_TRUE(success);
  EXPECT_EQ(manager.GetState(), LIST_FINISHED);
}

TEST_F(ListInstall, RefusalsAndFailuresByCode) {
  struct Case {
    const char* name;
    int32_t type;
    bool refuseFile;
    bool brokenPatch;
    int32_t code;
  };
  const Case cases[] = {{"other patch kind", PATCH_TYPE_RTPATCH, false, false, ERR_INSTALL_RTPATCH},
                        {"unknown type", 7, false, false, ERR_INSTALL_FAILED},
                        {"callback refuses", 0, true, false, ERR_INSTALL_FILE_DONE_REFUSED},
                        {"broken patch", 0, false, true, ERR_ZIP_BAD_BODY_CHUNK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PatchInstallManager local;
    std::vector<PatchInstallFile> list = {Entry("1.patch", "a", 1)};
    // Entry has just written a good patch to this path; the broken one replaces it.
    if (c.brokenPatch) {
      tools::ZiPatchBuilder b;
      b.Header(3, 0, 0).Raw("ETRY", Bytes(4)).Eof();
      b.WriteTo(dir.Native("1.patch"));
    }
    if (c.refuseFile) {
      local.OnFileDone = [](const Utf8String&, const PatchInstallFile&, uint64_t, bool) {
        return false;
      };
    }
    EXPECT_FALSE(local.Start("l", list, c.type, dir.Path("game"), false));
    EXPECT_TRUE(ecs::Contains(c.code));
    // Emptying the stack here lets the second check prove that TakeResult puts the recorded code
    // back.
    ecs::Clear();
    bool success = true;
    EXPECT_TRUE(local.TakeResult(&success));
    EXPECT_FALSE(success);
    EXPECT_TRUE(ecs::Contains(c.code));
    ecs::Clear();
  }
}

TEST_F(ListInstall, EmptyListSucceedsAtOnce) {
  ASSERT_TRUE(manager.Start("l", {}, PATCH_TYPE_ZIPATCH, dir.Path("game"), false));
  bool success = false;
  EXPECT_TRUE(manager.TakeResult(&success));
  EXPECT_TRUE(success);
}

TEST_F(ListInstall, TakeResultBeforeAnyStartAndPauseOfAnIdleList) {
  bool success = true;
  EXPECT_FALSE(manager.TakeResult(&success));
  EXPECT_EQ(ecs::Last(), ERR_INSTALL_NOT_STARTED);
  // Pausing an idle list is accepted but leaves its state alone, so Pause(false) then has nothing
  // to resume.
  EXPECT_TRUE(manager.Pause(true));
  EXPECT_EQ(manager.GetState(), LIST_IDLE);
  EXPECT_FALSE(manager.Pause(false));
  EXPECT_FALSE(manager.Cancel(true));
}

TEST_F(ListInstall, PausedListFinishesOnlyAfterResume) {
  std::vector<PatchInstallFile> list = {Entry("1.patch", "a", 1)};
  // The pause comes from the list's own thread after its only file, so just the finish is left.
  // The list must still be busy after the 20 ms wait below.
  manager.OnFileDone = [&](const Utf8String&, const PatchInstallFile&, uint64_t, bool) {
    EXPECT_TRUE(manager.Pause(true));
    return true;
  };
  ASSERT_TRUE(manager.Start("l", list, PATCH_TYPE_ZIPATCH, dir.Path("game"), true));
  for (int i = 0; i < 10000 && !manager.IsPaused(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(manager.IsPaused());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(manager.IsBusy());
  EXPECT_TRUE(manager.Pause(false));
  for (int i = 0; i < 10000 && manager.IsBusy(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  bool success = false;
  EXPECT_TRUE(manager.TakeResult(&success));
  EXPECT_TRUE(success);
}

TEST_F(ListInstall, SecondStartDescribesTheSecondListOnly) {
  ASSERT_TRUE(manager.Start("l", {Entry("1.patch", "a", 5), Entry("2.patch", "b", 6)},
                            PATCH_TYPE_ZIPATCH, dir.Path("game"), false));
  EXPECT_EQ(manager.TotalSize(), 11u);
  // No TakeResult is needed between two lists. The sizes start afresh: the total is 7, not 5 + 6 +
  // 7 = 18, and the offset just past the single entry is also 7.
  ASSERT_TRUE(
      manager.Start("l", {Entry("3.patch", "c", 7)}, PATCH_TYPE_ZIPATCH, dir.Path("game"), false));
  EXPECT_EQ(manager.TotalSize(), 7u);
  EXPECT_EQ(manager.StartOffset(1), 7u);
  EXPECT_EQ(testing::ReadText(dir.Native("game/c")), "c");
}

TEST_F(ListInstall, DestroyingAPausedListEndsItsThread) {
  auto local = std::make_unique<PatchInstallManager>();
  std::vector<PatchInstallFile> list = {Entry("1.patch", "a", 1)};
  PatchInstallManager* raw = local.get();
  // The callback runs on the list's thread, so it uses the plain pointer and does not touch the
  // unique_ptr that this thread resets.
  local->OnFileDone = [raw](const Utf8String&, const PatchInstallFile&, uint64_t, bool) {
    raw->Pause(true);
    return true;
  };
  ASSERT_TRUE(local->Start("l", list, PATCH_TYPE_ZIPATCH, dir.Path("game"), true));
  for (int i = 0; i < 10000 && !local->IsPaused(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  local.reset();  // must not hang
}

}  // namespace
}  // namespace orvyn::patch
