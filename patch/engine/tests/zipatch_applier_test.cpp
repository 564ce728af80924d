/*
 * Applies small built patches to a temporary game folder and checks the bytes, error codes and
 * messages they leave. Tests describe a patch with ZiPatchBuilder or the generator tools, write it
 * below downloads, and run a ZiPatchApplier over it, often through the fixture's Apply. The
 * fixture puts a FaultyFileSystem under the whole run, so rules added to it can fail a call, end
 * the process or run code at a chosen moment. Error state outlives a single Apply, so tests that
 * loop over cases clear it between rounds where a leftover would mislead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/disk_space.h"
#include "patch/engine/engine_codes.h"
#include "patch/engine/game_file_operations.h"
#include "patch/engine/repository_table.h"
#include "patch/engine/tests/engine_test_support.h"
#include "patch/engine/zipatch_applier.h"
#include "platform/fs/faulty_file_system.h"
#include "testsupport/death_test_child.h"
#include "testsupport/utf8_path.h"
#include "tools/patchgen/arcpack_builder.h"
#include "tools/patchgen/patch_description.h"

namespace orvyn::patch {
namespace {

namespace ecs = foundation::ErrorCodeStack;
using foundation::Utf8String;
using testing::Bytes;
using testing::Exists;
using testing::FromHex;
using testing::ReadBytes;
using testing::ReadText;
using testing::Snapshot;
using testing::TempDir;
using testing::WriteText;
using tools::ZiPatchBuilder;

// Lists the codes oldest first: back() is the newest, pushed by the outermost caller, which is why
// tests compare the tail of the list.
std::vector<int> ErrorCodes() {
  foundation::ErrorCodeList list;
  ecs::CopyToList(list);
  return std::vector<int>(list.begin(), list.end());
}

// Members are destroyed in reverse order: the applier goes first, while the faulty file system is
// still in force, then the scope that installed it, then the file system itself, and the folder
// last.
struct Applier : ::testing::Test {
  Applier() { std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("game"))); }
  ~Applier() override { ecs::Clear(); }
  // Closes the patch with EOF_ unless its last chunk is one already, writes it and applies it. The
  // applier stays in the member so a test can ask for its counters and flags afterwards; tests
  // reset it before reading back data files it may still hold open.
  bool Apply(ZiPatchBuilder& b, int mode = 0, const Utf8String& deleteList = Utf8String()) {
    if (b.Chunks().empty() || b.Chunks().back().tag != "EOF_")
      b.Eof();
    // The first write fails while the downloads folder is missing. The second half then makes the
    // folder and writes again; create_directories returns true because it really made something.
    EXPECT_TRUE(
        b.WriteTo(dir.Native("downloads/p.patch")) ||
        (std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("downloads"))) &&
         b.WriteTo(dir.Native("downloads/p.patch"))));
    applier = std::make_unique<ZiPatchApplier>(dir.Path("downloads/p.patch"), dir.Path("game"), -1,
                                               -1, deleteList);
    return applier->Apply(mode, nullptr);
  }
  static ZiPatchBuilder Patch(uint32_t repository = 0) {
    ZiPatchBuilder b;
    b.Header(3, 4, repository);
    return b;
  }
  TempDir dir;
  // Retry waits are recorded, not sat out.
  foundation::testing::FaultyFileSystem files;
  foundation::testing::ScopedFileSystem scopedFiles{files};
  std::unique_ptr<ZiPatchApplier> applier;
};

// A patch that replaces two programs whole, the installing process killed at each moment of their
// writing: each program is then its old self or its new self, never cut, and applying the patch
// again leaves both new with nothing beside them.
TEST_F(Applier, AKillAtAnyMomentOfWholeFileReplacementsLeavesEachFileOldOrNew) {
  using foundation::testing::FaultRule;
  using foundation::testing::FsOp;
  // Old and new contents differ in pattern and in length, so a program that is part one and part
  // the other equals neither.
  const std::map<std::string, std::pair<Bytes, Bytes>> programs = {
      {"orvynlauncher.exe", {testing::Pattern(30000, 1), testing::Pattern(300000, 3)}},
      {"orvynupdater.exe", {testing::Pattern(50000, 2), testing::Pattern(400000, 4)}},
  };
  tools::GeneratedPatch patch;
  patch.patch.Header(3, 0, 0);
  // The map is walked in name order, so the launcher goes into the patch before the updater. The
  // cases below call them the first and second program on that ground.
  for (const auto& [name, contents] : programs)
    ASSERT_TRUE(tools::AddGameFile(patch, name, contents.second, true, 65536));
  patch.patch.Eof();
  std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("downloads")));
  ASSERT_TRUE(patch.patch.WriteTo(dir.Native("downloads/p.patch")));
  // Makes a new applier for each run, so the run after a kill starts with nothing but what is on
  // the disk.
  auto apply = [&] {
    ZiPatchApplier installer(dir.Path("downloads/p.patch"), dir.Path("game"));
    installer.SetReplaceFilesWhole(true);
    return installer.Apply(0, nullptr);
  };

  struct Case {
    const char* moment;
    FaultRule rule;
  };
  // The moments follow a replacement through its steps: write, flush, rename. Before the rename
  // the program's own path still holds the old bytes. A kill in the second program's steps can
  // find the first one new already, so each program is judged by itself.
  const Case cases[] = {
      {"first program, first piece", FaultRule::EndProcess(FsOp::Write, "orvynlauncher.exe")},
      {"first program, half written", FaultRule::EndProcess(FsOp::Write, "orvynlauncher.exe", 2)},
      {"first program written, not flushed", FaultRule::EndProcess(FsOp::Sync, "orvynlauncher")},
      {"first program flushed, not in place", FaultRule::EndProcess(FsOp::Rename, "orvynlauncher")},
      {"second program, half written", FaultRule::EndProcess(FsOp::Write, "orvynupdater.exe", 3)},
      {"second program flushed, not in place", FaultRule::EndProcess(FsOp::Rename, "orvynupdater")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    // The round before ended with both programs new, so the old contents are put back before the
    // next kill.
    for (const auto& [name, contents] : programs)
      testing::WriteBytes(dir.Native("game/" + name), contents.first);
    // The parent inspects what the killed child left in the game folder, which means nothing
    // unless both work in the same folder.
    if (!testsupport::DeathTestChildSharesState())
      GTEST_SKIP() << "the killed installer's child runs in a folder of its own here";
    // The installer runs in a child process that the fault ends at the moment.
    ASSERT_EXIT(
        {
          files.AddRule(c.rule);
          apply();
        },
        ::testing::ExitedWithCode(137), "")
        << "not killed there";
    for (const auto& [name, contents] : programs) {
      const Bytes left = ReadBytes(dir.Native("game/" + name));
      EXPECT_TRUE(left == contents.first || left == contents.second) << name << " is cut";
    }

    // The fault rule was added in the child's memory, so this run in the parent meets no fault and
    // must get through from whatever the kill left.
    ASSERT_TRUE(apply()) << ::testing::PrintToString(ErrorCodes());
    for (const auto& [name, contents] : programs)
      EXPECT_TRUE(ReadBytes(dir.Native("game/" + name)) == contents.second) << name;
    // A killed run can leave its half-made temporary file behind; the run after it has to clear
    // that away as well.
    for (const std::string& name : foundation::testing::NamesIn(dir.Native("game")))
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << name << " was left";
  }
}

TEST_F(Applier, SmallPatchGivesTheDataFileByteForByte) {
  Bytes header(1024, 0x11);
  ZiPatchBuilder b = Patch();
  // A data file's path comes from the three numbers of its set: 0x0a, 0x0100 and 1 give
  // arcpack/ex1/0a0100.win32.dat1. The high byte of the second number picks the folder, ex1 for 1
  // and orvyn for 0. Positions count blocks of 128 bytes, so block 8 begins at byte 1024, right
  // behind the header.
  b.Target(0, 0)
      .Adir("arcpack/ex1")
      .DataHeader(0x0a, 0x0100, 1, 'V', header)
      .AddData(0x0a, 0x0100, 1, 8, Bytes(128, 0xcd), 1)
      .DeleteData(0x0a, 0x0100, 1, 10, 2)
      .ExpandData(0x0a, 0x0100, 1, 12, 2);
  ASSERT_TRUE(Apply(b)) << ::testing::PrintToString(ErrorCodes());
  applier.reset();
  Bytes data = ReadBytes(dir.Native("game/arcpack/ex1/0a0100.win32.dat1"));
  Bytes expected(1024, 0x11);
  expected.insert(expected.end(), 8 * 128 - 1024, 0);  // blocks 8 .. 7 not written
  // Comes to 8 * 128 - 1024 = 0 bytes: the header ends exactly where block 8 begins. With a later
  // first block this would be the gap between them.
  expected.insert(expected.end(), 128, 0xcd);          // block 8: the added data
  expected.insert(expected.end(), 128, 0);             // block 9: its clear count
  Bytes cleared = FromHex("80000000 00000000 00000000 01000000 00000000");
  expected.insert(expected.end(), cleared.begin(), cleared.end());  // blocks 10-11 cleared
  // A cleared or added run carries a 20-byte header at its start and zeros to its end: two blocks
  // are 256 bytes, so 236 zeros follow. The whole file comes to 1024 + 128 + 128 + 256 + 256 =
  // 1792 bytes.
  expected.insert(expected.end(), 256 - 20, 0);
  Bytes expanded = FromHex("80000000 00000000 00000000 01000000 00000000");
  expected.insert(expected.end(), expanded.begin(), expanded.end());  // blocks 12-13 added
  expected.insert(expected.end(), 256 - 20, 0);
  EXPECT_EQ(data, expected);
  EXPECT_TRUE(ecs::IsEmpty());
}

// A patch without EOF_ that ends after a whole chunk is applied whole.
TEST_F(Applier, APatchEndingAfterAWholeChunkWithoutEofIsApplied) {
  ZiPatchBuilder b = Patch();
  b.Adir("sub").FileAdd("sub/a.txt", 0, Bytes{'h', 'i'}).AddData(1, 0, 0, 0, Bytes(128, 7), 0);
  // Writes and applies the patch by hand because the fixture's Apply would add the EOF_ this test
  // leaves out.
  ASSERT_TRUE(std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("downloads"))));
  ASSERT_TRUE(b.WriteTo(dir.Native("downloads/p.patch")));
  {
    ZiPatchApplier a(dir.Path("downloads/p.patch"), dir.Path("game"));
    ASSERT_TRUE(a.Apply(0, nullptr)) << ::testing::PrintToString(ErrorCodes());
    EXPECT_TRUE(ecs::IsEmpty());
  }
  EXPECT_EQ(ReadText(dir.Native("game/sub/a.txt")), "hi");
  EXPECT_EQ(ReadBytes(dir.Native("game/arcpack/orvyn/010000.win32.dat0")), Bytes(128, 7));
}

TEST_F(Applier, PreChecksLeaveOnlyTheirCode) {
  ZiPatchBuilder b = Patch();
  b.Eof();
  ASSERT_TRUE(b.WriteTo(dir.Native("p.patch")));
  WriteText(dir.Native("empty.patch"), "");
  struct Case {
    std::string patch, target;
    std::vector<int> codes;
  };
  // Each case breaks one precondition and keeps the others: a game folder that isn't there, a
  // patch that isn't there, and a patch of zero bytes.
  const Case cases[] = {
      {"p.patch", "missing", {ERR_APPLY_NO_TARGET}},
      {"missing.patch", "game", {ERR_APPLY_NO_PATCH}},
      {"empty.patch", "game", {ERR_APPLY_EMPTY_PATCH}},
  };
  for (const Case& c : cases) {
    // An old code on the stack. The comparison below is exact, so Apply has to drop this one
    // before it reports its own.
    ecs::Push(999);
    ZiPatchApplier a(dir.Path(c.patch), dir.Path(c.target));
    EXPECT_FALSE(a.Apply(0, nullptr));
    EXPECT_EQ(ErrorCodes(), c.codes) << c.patch << " " << c.target;
  }
}

TEST_F(Applier, DataFilesAreCachedUntilAFileCommand) {
  ZiPatchBuilder b = Patch();
  // The fourth number is the block, so the three adds to file number 0 land at bytes 0, 128 and
  // 256 and give one unbroken file of 384 bytes, although another file and a folder command come
  // between them.
  b.AddData(1, 0, 0, 0, Bytes(128, 1), 0)
      .AddData(1, 0, 0, 1, Bytes(128, 2), 0)
      .AddData(1, 0, 1, 0, Bytes(128, 3), 0)  // another file number: another file
      .FileMakeFolder("x")
      .AddData(1, 0, 0, 2, Bytes(128, 4), 0);
  ASSERT_TRUE(Apply(b));
  // Two files, then the first again after the file command emptied the cache.
  EXPECT_EQ(applier->DataFileOpens(), 3u);
  applier.reset();
  Bytes first = ReadBytes(dir.Native("game/arcpack/orvyn/010000.win32.dat0"));
  Bytes expected(128, 1);
  expected.insert(expected.end(), 128, 2);
  expected.insert(expected.end(), 128, 4);
  EXPECT_EQ(first, expected);
  EXPECT_EQ(ReadBytes(dir.Native("game/arcpack/orvyn/010000.win32.dat1")), Bytes(128, 3));
}

TEST_F(Applier, ConsecutiveGameFileAddsShareOneOpenUntilAnotherCommand) {
  ZiPatchBuilder b = Patch();
  b.FileAdd("a.bin", 0, Bytes(100, 'a'))
      .FileAdd("a.bin", 100, Bytes(100, 'b'))
      .DeleteData(1, 0, 0, 0, 1)  // a clear ends the run
      .FileAdd("a.bin", 200, Bytes(100, 'c'))
      .FileMakeFolder("x")  // and so does any other file command
      .FileAdd("a.bin", 300, Bytes(100, 'd'));
  ASSERT_TRUE(Apply(b)) << ::testing::PrintToString(ErrorCodes());
  // The adds at 0 and 100 share the first open, the add at 200 needs a second after the clear, and
  // the add at 300 a third after the folder command. The data file opened for the clear is not in
  // this count, or it would be 4.
  EXPECT_EQ(applier->OutputFileOpens(), 3u);
  Bytes expected;
  for (char c : std::string("abcd"))
    expected.insert(expected.end(), 100, static_cast<uint8_t>(c));
  EXPECT_EQ(ReadBytes(dir.Native("game/a.bin")), expected);
}

TEST_F(Applier, UnopenableDataFileNamesItsSet) {
  // A plain file takes the name of the folder that data files go below, so the set's folder cannot
  // be made and the open fails.
  WriteText(dir.Native("game/arcpack"), "a file where the folder should be");
  ZiPatchBuilder b = Patch();
  b.AddData(0x0a, 0x0100, 1, 0, Bytes(128, 1), 0);
  EXPECT_FALSE(Apply(b));
  std::vector<int> codes = ErrorCodes();
  ASSERT_GE(codes.size(), 2u);
  // The open's code is pushed first and the command's code on top of it, so they stand last but
  // one and last. The message names the set in hex without leading zeros, 0x0a as 0xa.
  EXPECT_EQ(codes[codes.size() - 2], ERR_APPLY_DATA_FILE_OPEN);
  EXPECT_EQ(codes.back(), ERR_ZIP_COMMAND_A);
  EXPECT_STREQ(ecs::GetMessage().CStr(), "ArcPack:0xa-0x100-1");
}

TEST_F(Applier, AddShorterThanItsBlocksIsRefused) {
  ZiPatchBuilder b = Patch();
  b.AddData(1, 0, 0, 0, Bytes(128, 1), 0);
  // Claim two blocks while carrying one.
  b.Chunks().back().payload[8 + 12 + 3] = 2;
  // The edited chunk was still the last one above because EOF_ is added only in this call. The
  // edit changes the claim and not the data carried, so the two no longer agree.
  EXPECT_FALSE(Apply(b));
  EXPECT_TRUE(ecs::Contains(ERR_ARC_BAD_COMMAND));
}

TEST_F(Applier, RepositoryIsRecordedAfterASuccessfulWalk) {
  WriteText(dir.Native("game/repos_list.txt"), "ex2=00000001\ngame=0000abcd\n");
  uint32_t id = static_cast<uint32_t>(RepositoryIdFor(0, "ex1"));
  std::string name;
  bool record = false;
  ASSERT_TRUE(RepositoryNameForId(id, &name, &record));
  EXPECT_EQ(name, "ex1");
  EXPECT_TRUE(record);
  ZiPatchBuilder b = Patch(id);
  ASSERT_TRUE(Apply(b));
  char line[32];
  // The id is written as eight hex digits with leading zeros. The new line goes ahead of ex2 and
  // game, and both of those keep their values.
  std::snprintf(line, sizeof line, "ex1=%08x\n", id);
  EXPECT_EQ(ReadText(dir.Native("game/repos_list.txt")),
            std::string(line) + "ex2=00000001\ngame=0000abcd\n");

  // A failed walk leaves the list alone.
  uint32_t ex3 = static_cast<uint32_t>(RepositoryIdFor(1, "ex3"));
  ZiPatchBuilder failing = Patch(ex3);
  // A chunk with a tag the applier doesn't know. The header before it is in order, so the failure
  // falls in the walk itself.
  failing.Raw("XXXX", Bytes(4));
  EXPECT_FALSE(Apply(failing));
  EXPECT_EQ(ReadText(dir.Native("game/repos_list.txt")).find("ex3"), std::string::npos);
}

TEST_F(Applier, RepositoryMismatchStopsThePatch) {
  uint32_t id = static_cast<uint32_t>(RepositoryIdFor(0, "game"));
  WriteText(dir.Native("game/repos_list.txt"), "game=00000042\n");
  ZiPatchBuilder b = Patch(id);
  b.FileAdd("new.txt", 0, Bytes{'n'});
  EXPECT_FALSE(Apply(b));
  std::vector<int> codes = ErrorCodes();
  ASSERT_GE(codes.size(), 3u);
  // The mismatch is told in three codes, oldest first: the id the patch asks for, the id stored in
  // the list (00000042 read as hex, so 0x42), then the error itself.
  EXPECT_EQ(codes[0], static_cast<int>(id));
  EXPECT_EQ(codes[1], 0x42);
  EXPECT_EQ(codes[2], ERR_APPLY_REPOSITORY_MISMATCH);
  // The file added by the patch is absent and the list unchanged, so the ids are compared before
  // the patch's commands take effect.
  EXPECT_FALSE(Exists(dir.Native("game/new.txt")));
  EXPECT_EQ(ReadText(dir.Native("game/repos_list.txt")), "game=00000042\n");
}

TEST_F(Applier, OnlyAStoredIdThatReadsAsHexCanStopThePatch) {
  uint32_t id = static_cast<uint32_t>(RepositoryIdFor(0, "game"));
  struct Case {
    const char* stored;
    bool stops;
  } cases[] = {
      {"ffffffff", true}, {"DEADBEEF", true}, {"", false}, {"12x4", false}, {"100000000", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    WriteText(dir.Native("game/repos_list.txt"), std::string("game=") + c.stored + "\n");
    ZiPatchBuilder b = Patch(id);
    b.FileAdd("new.txt", 0, Bytes{'n'});
    EXPECT_EQ(Apply(b), !c.stops);
    EXPECT_EQ(ecs::Contains(ERR_APPLY_REPOSITORY_MISMATCH), c.stops);
    ecs::Clear();
    // Takes away what a patch that went through has installed, so the next case starts from the
    // same folder. After a refused patch there is nothing to remove, which is no error.
    std::filesystem::remove(testsupport::Utf8Path(dir.Native("game/new.txt")));
  }
}

TEST_F(Applier, DeleteListNamesDeletedIndexAndItsDatabase) {
  WriteText(dir.Native("game/arcpack/orvyn/0a0000.win32.index"), "i");
  WriteText(dir.Native("game/arcpack/orvyn/_0a0000.win32.ardb"), "d");
  ZiPatchBuilder b = Patch();
  // The patch deletes the index alone. Its database, the same name with an underscore in front and
  // the ending ardb, has to go with it, and the list names both, the index first.
  b.FileDelete("arcpack/orvyn/0a0000.win32.index");
  ASSERT_TRUE(Apply(b, 0, dir.Path("deleted.xml")));
  std::string game = testing::ForwardSlashes(dir.Native("game"));
  EXPECT_EQ(ReadText(dir.Native("deleted.xml")),
            "<DeleteList>\n\t<File>" + game + "/arcpack/orvyn/0a0000.win32.index</File>\n\t<File>" +
                game + "/arcpack/orvyn/_0a0000.win32.ardb</File>\n</DeleteList>\n");
  EXPECT_FALSE(Exists(dir.Native("game/arcpack/orvyn/_0a0000.win32.ardb")));
}

TEST_F(Applier, DatabaseFilesAreRefreshedFromThePatchFolder) {
  // Three situations for one refresh: a database file in the game that must go, a fresh one whose
  // set has a data file in ex1 and is copied beside it, and a fresh one whose set isn't installed
  // and is left out. The patch itself holds no commands, so the refresh comes from Apply.
  WriteText(dir.Native("game/old.ardb"), "stale");
  WriteText(dir.Native("game/arcpack/ex1/0a0100.win32.dat0"), "data");
  WriteText(dir.Native("downloads/_0a0100.win32.ardb"), "fresh");
  WriteText(dir.Native("downloads/_0b0000.win32.ardb"), "no set installed");
  ZiPatchBuilder b = Patch();
  ASSERT_TRUE(Apply(b));
  EXPECT_FALSE(Exists(dir.Native("game/old.ardb")));
  EXPECT_EQ(ReadText(dir.Native("game/arcpack/ex1/_0a0100.win32.ardb")), "fresh");
  EXPECT_FALSE(Exists(dir.Native("game/arcpack/orvyn/_0b0000.win32.ardb")));
}

TEST_F(Applier, MeasuringShortfallReportsAndChangesNothing) {
  platform::fs::FaultyFileSystem faulty;
  platform::fs::VolumeInfo volume;
  // Two free blocks of 4096 bytes, 8192 in all, against a patch that makes three folders at a
  // block each.
  volume.available = 4096 * 2;
  volume.totalFree = volume.available;
  volume.blockSize = 4096;
  volume.freeBlocks = 2;
  volume.total = volume.totalBlocks = 1000;
  faulty.SetVolume(volume);
  ZiPatchBuilder b = Patch();
  b.Adir("a").Adir("b").Adir("c").AddData(1, 0, 0, 0, Bytes(128, 1), 0).FileAdd("f", 0, {'f'});
  ApplySpaceReport seen;
  int reports = 0;
  {
    // Stands over the fixture's own file system until the block ends, so the tiny volume is seen
    // by this install and not by the checks after it.
    platform::fs::ScopedFileSystem scoped(faulty);
    b.Eof();
    std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("downloads")));
    ASSERT_TRUE(b.WriteTo(dir.Native("downloads/p.patch")));
    ZiPatchApplier a(dir.Path("downloads/p.patch"), dir.Path("game"));
    a.OnSpaceReport = [&](const ApplySpaceReport& report, CancelRecord*) {
      seen = report;
      ++reports;
      // The callback's answer decides whether the install goes on; handing back report.ok stops it
      // on a shortfall.
      return report.ok;
    };
    EXPECT_FALSE(a.Apply(1, nullptr));
  }
  EXPECT_EQ(reports, 1);
  EXPECT_FALSE(seen.ok);
  EXPECT_EQ(seen.foldersMade, 3u);
  // Three folders come to 12288 bytes against 8192 free, which is 4096 short. The data block and
  // the file after them add nothing to these figures, so the measurement ends at the folder that
  // no longer fits.
  EXPECT_EQ(seen.peakGrowth, 3u * 4096);
  EXPECT_EQ(seen.shortfall, 4096u);
  EXPECT_EQ(ErrorCodes().front(), ERR_APPLY_NOT_ENOUGH_SPACE);
  EXPECT_TRUE(std::filesystem::is_empty(testsupport::Utf8Path(dir.Native("game"))));
}

TEST_F(Applier, FillsAndExpansionsMustFitTheFreeSpaceBeforeTheyWrite) {
  // A data file of 2 KiB, on a volume with 8 KiB and one byte free beyond the kept margin.
  const uint64_t room = 8192;
  platform::fs::VolumeInfo volume;
  // The margin is kept free whatever a patch wants, so 8192 bytes remain for growth. The extra
  // byte lets a growth of exactly 8192 through, and the cases one block longer must still fail.
  volume.available = foundation::DiskSpace::SAFETY_MARGIN + room + 1;
  volume.totalFree = volume.available;
  volume.blockSize = 4096;
  volume.total = uint64_t{1} << 40;
  files.SetVolume(volume);
  // Should a fill run away, it meets a full disk instead of filling this one.
  files.SetWriteBudget(64u << 20);
  const uint32_t kStart = 16;  // 2 KiB: the end of the data file
  struct Case {
    const char* name;
    std::function<void(ZiPatchBuilder&)> add;
    bool fits;
    std::vector<int> codes;  // the newest, newest last
  };
  // An add grows the file by its data and its clear count together: one block and 63 more make 64
  // blocks, exactly 8192 bytes, and 64 more make 8320. With 0xFFFFFFFF more the sum is 2^32
  // blocks, or 512 GiB, which a 32-bit count would wrap to 0 and let through. The fill within the
  // file covers blocks 0 to 15, which the file has already, so it needs no room.
  const Case cases[] = {
      {"fill that fits",
       [](ZiPatchBuilder& b) { b.AddData(1, 0, 0, kStart, Bytes(128, 1), room / 128 - 1); },
       true,
       {}},
      {"fill one unit too long",
       [](ZiPatchBuilder& b) { b.AddData(1, 0, 0, kStart, Bytes(128, 1), room / 128); },
       false,
       {ERR_ARC_NO_ROOM, ERR_ZIP_COMMAND_A}},
      {"fill of 512 GiB",
       [](ZiPatchBuilder& b) { b.AddData(1, 0, 0, kStart, Bytes(128, 1), 0xFFFFFFFFu); },
       false,
       {ERR_ARC_NO_ROOM, ERR_ZIP_COMMAND_A}},
      {"fill within the file",
       [](ZiPatchBuilder& b) { b.AddData(1, 0, 0, 0, Bytes(128, 1), 15); },
       true,
       {}},
      {"clear that fits",
       [](ZiPatchBuilder& b) { b.DeleteData(1, 0, 0, kStart, room / 128); },
       true,
       {}},
      {"clear one unit too long",
       [](ZiPatchBuilder& b) { b.DeleteData(1, 0, 0, kStart, room / 128 + 1); },
       false,
       {ERR_ARC_NO_ROOM, ERR_ZIP_COMMAND_D}},
      {"clear of 512 GiB",
       [](ZiPatchBuilder& b) { b.DeleteData(1, 0, 0, 0, 0xFFFFFFFFu); },
       false,
       {ERR_ARC_NO_ROOM, ERR_ZIP_COMMAND_D}},
      {"expansion that fits",
       [](ZiPatchBuilder& b) { b.ExpandData(1, 0, 0, kStart, room / 128); },
       true,
       {}},
      {"expansion of 512 GiB",
       [](ZiPatchBuilder& b) { b.ExpandData(1, 0, 0, kStart, 0xFFFFFFFFu); },
       false,
       {ERR_ARC_NO_ROOM, ERR_ZIP_COMMAND_E}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string data = dir.Native("game/arcpack/orvyn/010000.win32.dat0");
    // Writes the file anew for each case, 16 * 128 = 2048 bytes of one letter, so growth is
    // measured from the same size and a refused case can be compared with it byte by byte.
    WriteText(data, std::string(kStart * 128, 'd'));
    ZiPatchBuilder b = Patch();
    c.add(b);
    EXPECT_EQ(Apply(b), c.fits);
    applier.reset();
    if (c.fits) {
      // At most 2048 + 8192 = 10240 bytes: even a case that uses all the room must not write past
      // it.
      EXPECT_LE(std::filesystem::file_size(testsupport::Utf8Path(data)), kStart * 128 + room);
    } else {
      std::vector<int> codes = ErrorCodes();
      // Without this check a shorter list would put the start of the range below before the list's
      // first code.
      ASSERT_GE(codes.size(), c.codes.size());
      EXPECT_EQ(
          std::vector<int>(codes.end() - static_cast<std::ptrdiff_t>(c.codes.size()), codes.end()),
          c.codes);
      EXPECT_NE(std::string(ecs::GetMessage().CStr()).find("010000.win32.dat0"), std::string::npos);
      // Refused before anything was written.
      EXPECT_TRUE(ReadText(data) == std::string(kStart * 128, 'd'));
    }
    ecs::Clear();
  }
}

// A disk that fills while a patch writes (the system refuses the writes past the room it had): the
// failure names the file that could not be written, a data file as a game file, made in place or
// behind the walk, and its codes carry the full disk.
TEST_F(Applier, AWriteTheDiskCannotTakeNamesItsFileAndTheFullDisk) {
  using foundation::testing::FaultRule;
  struct Case {
    const char* name;
    std::function<void(ZiPatchBuilder&)> add;
    bool behind;
    const char* file;  // below the game folder
  };
  // Each case writes across byte 1000 of its file, where the fault is placed: the header is the
  // shortest at 1024 bytes. The game file written behind the walk is larger than the one in place,
  // 131072 bytes against 8192.
  const Case cases[] = {
      {"data blocks in place",
       [](ZiPatchBuilder& b) { b.AddData(1, 0, 0, 0, Bytes(128 * 64, 7), 0); }, false,
       "arcpack/orvyn/010000.win32.dat0"},
      {"data blocks behind",
       [](ZiPatchBuilder& b) { b.AddData(1, 0, 0, 0, Bytes(128 * 64, 7), 0); }, true,
       "arcpack/orvyn/010000.win32.dat0"},
      {"a data file's header",
       [](ZiPatchBuilder& b) { b.DataHeader(1, 0, 0, 'V', Bytes(1024, 3)); }, false,
       "arcpack/orvyn/010000.win32.dat0"},
      {"a game file in place",
       [](ZiPatchBuilder& b) { b.FileAdd("data/a.bin", 0, Bytes(8192, 5)); }, false, "data/a.bin"},
      {"a game file behind",
       [](ZiPatchBuilder& b) { b.FileAdd("data/a.bin", 0, Bytes(1 << 17, 5)); }, true,
       "data/a.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from an empty game folder with the parent folders made beforehand, so the
    // failing write is the first thing that can go wrong.
    std::filesystem::remove_all(testsupport::Utf8Path(dir.Native("game")));
    std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("game/arcpack/orvyn")));
    std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("game/data")));
    // Codes and message are both emptied, because the same file name appears in several cases and
    // one left from the round before would pass the checks below.
    ecs::Clear();
    ecs::SetMessage("");
    ZiPatchBuilder b = Patch();
    c.add(b);
    b.Eof();
    ASSERT_TRUE(
        b.WriteTo(dir.Native("downloads/p.patch")) ||
        (std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("downloads"))) &&
         b.WriteTo(dir.Native("downloads/p.patch"))));
    files.AddRule(FaultRule::FailWritesPast(1000, ENOSPC, c.file));
    {
      ZiPatchApplier installer(dir.Path("downloads/p.patch"), dir.Path("game"));
      installer.SetWriteBehind(c.behind);
      EXPECT_FALSE(installer.Apply(0, nullptr));
    }
    const std::vector<int> codes = ErrorCodes();
    // The full disk may stand anywhere among the codes, since the callers above the write add
    // codes of their own.
    EXPECT_NE(std::find(codes.begin(), codes.end(), foundation::ERR_DISK_FULL), codes.end())
        << ::testing::PrintToString(codes);
    // The message has to be the whole path and nothing else; slashes are made alike first because
    // their direction depends on the system.
    EXPECT_EQ(testing::ForwardSlashes(ecs::GetMessage().CStr()),
              testing::ForwardSlashes(dir.Native("game/") + c.file));
    // The file system belongs to the fixture and keeps its rules from case to case, so this one
    // must go before the next is added.
    files.ClearRules();
  }
  ecs::Clear();
}

TEST_F(Applier, MeasureThenApplyInstallsWhenThereIsRoom) {
  ZiPatchBuilder b = Patch();
  b.Adir("a").FileAdd("a/f.txt", 0, {'o', 'k'});
  // Mode 1 measures the patch first. With enough room the same call goes on to install, so no
  // second call is needed.
  ASSERT_TRUE(Apply(b, 1));
  EXPECT_EQ(ReadText(dir.Native("game/a/f.txt")), "ok");
}

TEST_F(Applier, FolderPathsOutsideTheGameFolderFail) {
  std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("outside/victim")));
  if (!testing::MakeLink(dir.Native("outside"), dir.Native("game/link")))
    GTEST_SKIP() << testing::kNoLinksHere;
  // Ways out of the game folder: climbing at once, an absolute path, a drive letter, a network
  // share, a link inside the game, and a path that enters a folder before climbing past the root.
  // The link's path looks as if it stayed inside, so checking the text alone would not catch it.
  const char* paths[] = {"../outside/victim", "/tmp/x",      "C:\\x",
                         "\\\\srv\\share",    "link/victim", "a/../../outside/victim"};
  for (bool adir : {true, false}) {
    for (const char* path : paths) {
      SCOPED_TRACE(path);
      ZiPatchBuilder b = Patch();
      if (adir) {
        b.Adir(path);
      } else {
        b.Deld(path);
      }
      // The victim folder exists and is empty, so a removal that followed one of the paths to it
      // would succeed. Failing with the path's code shows that it was refused first.
      EXPECT_FALSE(Apply(b));
      EXPECT_TRUE(ecs::Contains(ERR_FILEOP_BAD_PATH));
      ecs::Clear();
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(testsupport::Utf8Path(dir.Native("outside/victim"))));
  EXPECT_FALSE(Exists(dir.Native("outside/x")));
}

TEST_F(Applier, DataFilesAreNeverReachedThroughALink) {
  struct Command {
    const char* name;
    std::function<void(ZiPatchBuilder&)> add;
    std::vector<int> codes;  // the newest codes, newest last
  };
  // Four data commands and the database refresh that follows a patch without commands. Add and
  // clear report the failed open beneath their command's code; for expand and header just the
  // command's code is compared.
  const Command commands[] = {
      {"add",
       [](ZiPatchBuilder& b) { b.AddData(0x0a, 0x0100, 0, 16, Bytes(128, 0xcd), 0); },
       {ERR_APPLY_DATA_FILE_OPEN, ERR_ZIP_COMMAND_A}},
      {"clear",
       [](ZiPatchBuilder& b) { b.DeleteData(0x0a, 0x0100, 0, 16, 2); },
       {ERR_APPLY_DATA_FILE_OPEN, ERR_ZIP_COMMAND_D}},
      {"expand",
       [](ZiPatchBuilder& b) { b.ExpandData(0x0a, 0x0100, 0, 16, 2); },
       {ERR_ZIP_COMMAND_E}},
      {"header",
       [](ZiPatchBuilder& b) { b.DataHeader(0x0a, 0x0100, 0, 'V', Bytes(1024, 0x11)); },
       {ERR_ZIP_COMMAND_H}},
      {"database refresh", [](ZiPatchBuilder&) {}, {ERR_APPLY_DATABASE_FILES}},
  };
  // A linked expansion folder, or a linked data file (and database file) in a real one.
  for (bool linkedFolder : {true, false}) {
    for (const Command& command : commands) {
      SCOPED_TRACE(std::string(command.name) +
                   (linkedFolder ? ", linked folder" : ", linked file"));
      // New for each combination, so a change made through the link in one case can't carry over
      // into the snapshot of the next.
      TempDir outside;
      WriteText(outside.Native("0a0100.win32.dat0"), "outside data");
      WriteText(outside.Native("_0a0100.win32.ardb"), "outside database");
      std::filesystem::remove_all(testsupport::Utf8Path(dir.Native("game/arcpack")));
      std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("game/arcpack/ex1")));
      bool linked = false;
      if (linkedFolder) {
        // The empty folder has to go first, because the link takes its name.
        std::filesystem::remove(testsupport::Utf8Path(dir.Native("game/arcpack/ex1")));
        linked = testing::MakeLink(outside.Root(), dir.Native("game/arcpack/ex1"));
      } else {
        linked = testing::MakeLink(outside.Native("0a0100.win32.dat0"),
                                   dir.Native("game/arcpack/ex1/0a0100.win32.dat0")) &&
                 testing::MakeLink(outside.Native("_0a0100.win32.ardb"),
                                   dir.Native("game/arcpack/ex1/_0a0100.win32.ardb"));
      }
      if (!linked)
        GTEST_SKIP() << testing::kNoLinksHere;
      // A database file left from an earlier round would start a refresh in the other commands'
      // cases too and bring in a failure that isn't theirs.
      std::filesystem::remove(testsupport::Utf8Path(dir.Native("downloads/_0a0100.win32.ardb")));
      if (std::string(command.name) == "database refresh")
        WriteText(dir.Native("downloads/_0a0100.win32.ardb"), "fresh database");
      const auto before = Snapshot(outside.Root());
      ZiPatchBuilder b = Patch();
      command.add(b);
      // One combination succeeds: a refresh in a real folder where the database file's own name is
      // a link. Replacing the link itself leaves its target alone, while a linked folder would
      // carry the new file outside.
      const bool refused = linkedFolder || std::string(command.name) != "database refresh";
      EXPECT_EQ(Apply(b), !refused);
      if (refused) {
        std::vector<int> codes = ErrorCodes();
        ASSERT_GE(codes.size(), command.codes.size());
        EXPECT_EQ(std::vector<int>(codes.end() - static_cast<std::ptrdiff_t>(command.codes.size()),
                                   codes.end()),
                  command.codes);
      } else {
        // A link standing where the database file goes is replaced, not written through.
        EXPECT_EQ(ReadText(dir.Native("game/arcpack/ex1/_0a0100.win32.ardb")), "fresh database");
      }
      // Destroys the applier before the outside folder is compared, so nothing it still held can
      // be written after the snapshot.
      applier.reset();
      EXPECT_EQ(Snapshot(outside.Root()), before);
      ecs::Clear();
    }
  }
}

// Another program swaps a folder of the game for a link to the same place in a folder outside at
// the very moment the install reaches for it, after its path was checked: nothing outside
// changes, however the install writes.
TEST_F(Applier, AFolderSwappedForALinkAfterTheCheckLeadsNothingOutside) {
  using foundation::testing::FaultRule;
  using foundation::testing::FsOp;
  const Bytes content = testing::Pattern(300000, 7);
  struct Case {
    const char* name;
    std::function<void(ZiPatchBuilder&)> add;
    std::function<void(ZiPatchApplier&)> configure;
    std::vector<FsOp> at;  // the swap comes just before the first of these calls
    const char* atPath;    // that names this
  };
  // Each way of writing reaches for the path through a different call, so each case names the
  // calls to wait for. Making a folder may begin with either of two, and both are watched. A whole
  // replacement first opens a temporary name beside the file, which begins with a dot, hence
  // data/.a.bin.
  const Case cases[] = {
      {"folder made",
       [](ZiPatchBuilder& b) { b.Adir("data/new"); },
       [](ZiPatchApplier&) {},
       {FsOp::MakeDirectory, FsOp::OpenFolder},
       "data/new"},
      {"folder removed",
       [](ZiPatchBuilder& b) { b.Deld("data/empty"); },
       [](ZiPatchApplier&) {},
       {FsOp::RemoveDirectory},
       "data/empty"},
      {"add written behind",
       [&](ZiPatchBuilder& b) { b.FileAdd("data/a.bin", 0, content); },
       [](ZiPatchApplier& a) { a.SetWriteBehind(true); },
       {FsOp::Open},
       "data/a.bin"},
      {"small new file",
       [](ZiPatchBuilder& b) { b.FileAdd("data/a.bin", 0, Bytes(700, 's')); },
       [](ZiPatchApplier& a) { a.SetWriteBehind(true); },
       {FsOp::Open},
       "data/a.bin"},
      {"add replacing the file whole",
       [&](ZiPatchBuilder& b) { b.FileAdd("data/a.bin", 0, content); },
       [](ZiPatchApplier& a) { a.SetReplaceFilesWhole(true); },
       {FsOp::Open},
       "data/.a.bin"},
  };
  std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("downloads")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir outside;
    std::filesystem::remove_all(testsupport::Utf8Path(dir.Native("game")));
    // Both roots get the same layout, so after the swap every path of the patch still leads
    // somewhere, only outside. The differing text in a.bin shows up if one file takes the other's
    // place.
    for (const std::string& root : {dir.Native("game"), outside.Root()}) {
      std::filesystem::create_directories(testsupport::Utf8Path(root + "/data/empty"));
      WriteText(root + "/data/a.bin", root == outside.Root() ? "outside's" : "game's");
    }
    const auto before = Snapshot(outside.Root());
    bool swapped = false;
    files.ClearRules();
    for (FsOp op : c.at) {
      files.AddRule(FaultRule::Run(op, c.atPath, [&] {
        // Several rules share this flag: the first call that matches makes the swap and later ones
        // leave the link alone. It stays false if the link couldn't be made, and the test is then
        // skipped below.
        if (!swapped)
          swapped = testing::SwapForLink(dir.Native("game"), "data", outside.Root());
      }));
    }
    ZiPatchBuilder b = Patch();
    c.add(b);
    b.Eof();
    ASSERT_TRUE(b.WriteTo(dir.Native("downloads/p.patch")));
    {
      ZiPatchApplier installer(dir.Path("downloads/p.patch"), dir.Path("game"));
      c.configure(installer);
      // The result is left unchecked: the install may fail or finish in the folder it already
      // holds. What counts is that the outside folder stays as it was.
      installer.Apply(0, nullptr);
    }
    ecs::Clear();
    if (!swapped)
      GTEST_SKIP() << testing::kNoLinksHere;
    EXPECT_EQ(Snapshot(outside.Root()), before);
  }
}

TEST_F(Applier, IndexCallbackSeesEveryIndexBeforeAndAfterTheWalk) {
  WriteText(dir.Native("game/arcpack/orvyn/0a0000.win32.index"), "i");
  WriteText(dir.Native("game/arcpack/ex1/0a0100.win32.index"), "i");
  WriteText(dir.Native("game/arcpack/ex1/0a0100.win32.dat0"), "d");
  ZiPatchBuilder b = Patch();
  b.Adir("made").Eof();
  ASSERT_TRUE(b.WriteTo(dir.Native("p.patch")));
  // When allowed, each of the two indexes is seen before the walk and again after it, four calls
  // with ex1 ahead of orvyn; the data file is not among them. When refused, the first call ends
  // the install, so there is one call and Apply returns false.
  for (bool allow : {true, false}) {
    std::vector<std::string> seen;
    ZiPatchApplier a(dir.Path("p.patch"), dir.Path("game"), -1, -1, Utf8String(), -1, true,
                     [&](const Utf8String& index, const Utf8String& patch, int) {
                       EXPECT_EQ(std::string(patch.CStr()), dir.Native("p.patch"));
                       seen.push_back(std::string(index.CStr()).substr(dir.Native("game/").size()));
                       return allow;
                     });
    EXPECT_EQ(a.Apply(0, nullptr), allow);
    if (allow) {
      EXPECT_EQ(seen, (std::vector<std::string>{
                          "arcpack/ex1/0a0100.win32.index", "arcpack/orvyn/0a0000.win32.index",
                          "arcpack/ex1/0a0100.win32.index", "arcpack/orvyn/0a0000.win32.index"}));
    } else {
      EXPECT_EQ(seen.size(), 1u);
    }
  }
}

TEST_F(Applier, FlagsTakeTheApplyOptions) {
  ZiPatchBuilder b;
  // Option 2 with the value 1 reaches FlagB and leaves FlagA at 0.
  b.Header(2, 0, 0).Aply(2, 1);
  ASSERT_TRUE(Apply(b));
  EXPECT_EQ(applier->FlagA(), 0);
  EXPECT_EQ(applier->FlagB(), 1);
}

// Another program renames a patch of the same size over the patch's path while it is applied:
// the install reads on from the patch it opened and installs that one whole.
TEST_F(Applier, APatchRenamedOverThePatchMidApplyIsNotRead) {
  using foundation::testing::FaultRule;
  using foundation::testing::FsOp;
  // The two patches differ in the pattern's seed alone. Their sizes are asserted equal below, so
  // the length of the file can't give the swap away.
  auto make = [](uint32_t seed) {
    tools::GeneratedPatch generated;
    generated.patch.Header(3, 0, 0);
    tools::AddGameFile(generated, "data/big.bin", testing::Pattern(12 << 20, seed), true, 1 << 20);
    generated.patch.Eof();
    return generated;
  };
  const tools::GeneratedPatch original = make(1);
  const tools::GeneratedPatch other = make(2);
  std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("downloads")));
  ASSERT_TRUE(original.patch.WriteTo(dir.Native("downloads/p.patch")));
  ASSERT_TRUE(other.patch.WriteTo(dir.Native("downloads/other.patch")));
  ASSERT_EQ(std::filesystem::file_size(testsupport::Utf8Path(dir.Native("downloads/p.patch"))),
            std::filesystem::file_size(testsupport::Utf8Path(dir.Native("downloads/other.patch"))));

  // The swap comes just before the install first reads the patch it opened, or just before the
  // patch's path is next reached for once reading began.
  const FsOp moments[] = {FsOp::Read, FsOp::Open};
  for (FsOp moment : moments) {
    SCOPED_TRACE(moment == FsOp::Read ? "at the first read" : "at the next open");
    std::filesystem::remove_all(testsupport::Utf8Path(dir.Native("game")));
    std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("game")));
    // The round before renamed the other patch over this one, so both are written again.
    ASSERT_TRUE(original.patch.WriteTo(dir.Native("downloads/p.patch")));
    ASSERT_TRUE(other.patch.WriteTo(dir.Native("downloads/other.patch")));
    files.ClearRules();
    // The counter runs on across both rounds, so reads of this round are told by the difference
    // from this value.
    const int readsBefore = files.CallCount(FsOp::Read, "p.patch");
    // The helper thread reads too: one of the two makes the swap.
    std::atomic<bool> swapped{false};
    std::atomic<bool> replaced{false};
    FaultRule swap = FaultRule::Run(moment, "p.patch", [&] {
      // Opens made before this round's first read pass without a swap. After that, exchange lets
      // just one caller through, even when two threads arrive together.
      if (files.CallCount(FsOp::Read, "p.patch") == readsBefore || swapped.exchange(true))
        return;
      std::error_code error;
      std::filesystem::rename(testsupport::Utf8Path(dir.Native("downloads/other.patch")),
                              testsupport::Utf8Path(dir.Native("downloads/p.patch")), error);
      replaced = !error;
    });
    // Keeps the rule in force for as many calls as match. The early calls return without swapping,
    // and a rule with a limited count could be used up by them.
    swap.times = -1;
    files.AddRule(swap);
    ZiPatchApplier installer(dir.Path("downloads/p.patch"), dir.Path("game"));
    ASSERT_TRUE(installer.Apply(0, nullptr)) << ::testing::PrintToString(ErrorCodes());
    // Shows that the moment came at all. Whether the rename then worked is a separate matter, as
    // some systems refuse to replace a file that is held open.
    ASSERT_TRUE(swapped);
    if (!replaced)
      GTEST_SKIP() << "this system replaces no file held open";
    EXPECT_TRUE(ReadBytes(dir.Native("game/data/big.bin")) ==
                original.game.Files().at("data/big.bin"));
  }
}

TEST_F(Applier, GeneratedInstallMatchesTheGenerator) {
  tools::GeneratedPatch generated;
  generated.patch.Header(3, 0, 0);
  tools::AddGameFile(generated, "boot/readme.txt", Bytes{'h', 'e', 'l', 'l', 'o'}, false);
  tools::AddGameFile(generated, "data/big.bin", testing::Pattern(3 << 20, 4), true, 1 << 20);
  tools::AddArcPackSet(generated, 0x0a, 0x0000, testing::Pattern(70000, 5), false);
  tools::AddArcPackSet(generated, 0x04, 0x0200, Bytes(50000, 'r'), false);
  ASSERT_TRUE(Apply(generated.patch)) << ::testing::PrintToString(ErrorCodes());
  applier.reset();
  // The generator keeps its own copy of every file the patch should produce, game files and data
  // sets alike, so the comparison needs no expected bytes written out here.
  for (const auto& [path, content] : generated.game.Files()) {
    EXPECT_EQ(ReadBytes(dir.Native("game/" + path)), content) << path;
  }
}

}  // namespace
}  // namespace orvyn::patch
