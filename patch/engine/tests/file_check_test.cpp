/*
 * Builds small game folders, spoils them at chosen bytes, and pins what the check reports: files
 * selected, steps taken, bytes counted, failing code and failing name. Most tests go through the
 * FileCheck fixture, whose Check loads a FileListStore on the "game" folder and steps it to its
 * end with RunCheck. The offsets used follow the layout of the packed files: two header blocks of
 * 1,024 bytes, then the regions from 2,048 on. A byte is flipped in one of these places so that
 * the hash covering it must fail. Codes stay on the error stack after a store is gone, so cases
 * that fail clear it before the next.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>

#include "foundation/errors/error_code_stack.h"
#include "patch/engine/arcpack_hash_task.h"
#include "patch/engine/engine_codes.h"
#include "patch/engine/file_info_list_task.h"
#include "patch/engine/file_list_store.h"
#include "patch/engine/tests/engine_test_support.h"
#include "testsupport/utf8_path.h"
#include "tools/patchgen/arcpack_builder.h"

namespace orvyn::patch {
namespace {

namespace ecs = foundation::ErrorCodeStack;
using foundation::Utf8String;
using testing::Bytes;
using testing::Pattern;
using testing::TempDir;
using testing::WriteBytes;
using tools::FileInfoItem;

// Runs the check to its end; returns the steps taken.
int RunCheck(FileListStore& store, uint64_t pair[2], int limit = 100000) {
  int steps = 0;
  while (steps < limit) {
    // Counted before the call, so the last step, the one that returns false, is part of the
    // result.
    ++steps;
    if (!store.Step(pair))
      break;
  }
  return steps;
}

// Each test gets a fresh temporary folder, and leaves an empty error stack to the next one.
struct FileCheck : ::testing::Test {
  ~FileCheck() override { ecs::Clear(); }
  // Checks the "game" folder as it stands on disk and returns the failing code, 0 when all is
  // well. Both arguments are optional. Load's result is not looked at, because a failure there is
  // still found in FailingCode.
  int32_t Check(uint64_t pair[2] = nullptr, Utf8String* name = nullptr) {
    uint64_t local[2];
    FileListStore store;
    store.Load(dir.Path("game"));
    RunCheck(store, pair != nullptr ? pair : local);
    if (name != nullptr)
      *name = store.FailingName();
    return store.FailingCode();
  }
  // The path is relative to the "game" folder, and the offset must lie inside the file. The size
  // stays as it was.
  void Flip(const std::string& relative, size_t offset) {
    Bytes b = testing::ReadBytes(dir.Native("game/" + relative));
    b[offset] ^= 0x01;
    WriteBytes(dir.Native("game/" + relative), b);
  }
  TempDir dir;
};

TEST_F(FileCheck, EmptyFolderFinishesAtOnce) {
  std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("game")));
  FileListStore store;
  EXPECT_TRUE(store.Load(dir.Path("game")));
  // Starts at nines so that the zeros below prove Step wrote both numbers.
  uint64_t pair[2] = {9, 9};
  EXPECT_FALSE(store.Step(pair));
  EXPECT_EQ(pair[0], 0u);
  EXPECT_EQ(pair[1], 0u);
  EXPECT_EQ(store.FailingCode(), 0);
}

TEST_F(FileCheck, SelectsArcPackFilesAndListsAtAnyDepth) {
  // Near misses stand beside the names that count: 8 is past the accepted digits, upper case does
  // not match, two digits are too many, and a list's name must end where it should.
  const char* names[] = {"a.dat7",
                         "a.dat8",
                         "b.index",
                         "b.index2",
                         "c.DAT0",
                         "x.dat10",
                         "deep/er/fileinfo.fiin",
                         "fileinfo.fiin.bak"};
  for (const char* n : names)
    testing::WriteText(dir.Native(std::string("game/") + n), "0123");
  // Load reads the lists it finds, so the four bytes of text written above are replaced by a real
  // list. The file "f" it names does not exist, which Load does not mind.
  WriteBytes(dir.Native("game/deep/er/fileinfo.fiin"),
             tools::MakeFileInfoList({{"f", Bytes(10, 1)}}, false));
  FileListStore store;
  EXPECT_TRUE(store.Load(dir.Path("game")));
  std::set<std::string> selected;
  for (const Utf8String& f : store.FilesToCheck()) {
    selected.insert(std::string(f.CStr()).substr(dir.Native("game/").size()));
  }
  EXPECT_EQ(selected,
            (std::set<std::string>{"a.dat7", "b.index", "b.index2", "deep/er/fileinfo.fiin"}));
  // Three packed files of 4 bytes and the 10 bytes the list declares for "f", 22 in all. The
  // list's own size is not counted.
  EXPECT_EQ(store.TotalBytes(), 4u * 3 + 10);
}

TEST_F(FileCheck, DataFileRegionAtOffsetTwoThousandPassesInFourSteps) {
  Bytes region = Pattern(128, 1);
  WriteBytes(dir.Native("game/arcpack/orvyn/0a0000.win32.dat0"), tools::MakeDataFile(region));
  FileListStore store;
  ASSERT_TRUE(store.Load(dir.Path("game")));
  uint64_t pair[2];
  // Open, headers, the region with its comparison, and the call that finds no further region.
  EXPECT_EQ(RunCheck(store, pair), 4);
  EXPECT_EQ(store.FailingCode(), 0);
  EXPECT_EQ(pair[0], 2048u + 128u);
  EXPECT_EQ(pair[1], 2048u + 128u);
}

TEST_F(FileCheck, LargeRegionTakesBoundedSteps) {
  // 60 MiB is more than the 50 MiB one step hashes, so the region is split into 50 and 10.
  Bytes region = Pattern(60u << 20, 2);
  WriteBytes(dir.Native("game/big.dat0"), tools::MakeDataFile(region));
  // The second argument is the length of the folder's path, which lets a failing name be given
  // relative to it.
  ArcPackHashTask task(dir.Path("game/big.dat0"), static_cast<int32_t>(dir.Native("game").size()));
  EXPECT_TRUE(task.Run());  // open
  EXPECT_TRUE(task.Run());  // headers
  EXPECT_TRUE(task.Run());  // 50 MiB
  EXPECT_EQ(task.GetBytesDone(), 2048u + (50u << 20));
  EXPECT_TRUE(task.Run());   // the last 10 MiB and the comparison
  EXPECT_FALSE(task.Run());  // past the last region
  EXPECT_EQ(task.GetResultCode(), 0);
}

TEST_F(FileCheck, RegionStartingAtOffsetZeroIsHashedFromItsStart) {
  // The region is the first header block itself: offset 0, eight units.
  Bytes file = tools::MakeDataFile(Bytes(256, 7));
  // The second header block describes the region: its offset at byte 8, its length in units of 128
  // bytes at byte 12, its hash at byte 32. The block's own hash at byte 960 covers the 960 bytes
  // before it.
  uint8_t* second = file.data() + 1024;
  std::memset(second + 8, 0, 4);
  // Eight units of 128 bytes are 1,024, exactly the first block.
  second[12] = 8;
  tools::Sha1Digest first = tools::Sha1Of(file.data(), 1024);
  std::memcpy(second + 32, first.data(), 20);
  // Must come last: it covers the offset, length and region hash just changed, and an older value
  // would fail the header before the region is reached.
  tools::Sha1Digest blockHash = tools::Sha1Of(second, 960);
  std::memcpy(second + 960, blockHash.data(), 20);
  WriteBytes(dir.Native("game/zero.dat0"), file);
  EXPECT_EQ(Check(), 0);
  // And a flipped byte in that region is found.
  Flip("zero.dat0", 100);
  // The flipped byte also lies under the first block's own hash. That hash is made anew here, or
  // the check would stop at the header with another code and never compare the region.
  Bytes spoiled = testing::ReadBytes(dir.Native("game/zero.dat0"));
  tools::Sha1Digest resealed = tools::Sha1Of(spoiled.data(), 960);
  std::memcpy(spoiled.data() + 960, resealed.data(), 20);
  WriteBytes(dir.Native("game/zero.dat0"), spoiled);
  EXPECT_EQ(Check(), ERR_CHECK_REGION_HASH);
}

TEST_F(FileCheck, IndexFilesSkipEmptyAndLastRegions) {
  Bytes index = tools::MakeIndexFile({Pattern(300, 1), {}, Pattern(200, 2), Pattern(100, 3)});
  // Spoil region 3's bytes: it is never read.
  index[index.size() - 1] ^= 0xff;
  WriteBytes(dir.Native("game/a.index"), index);
  uint64_t pair[2];
  EXPECT_EQ(Check(pair), 0);
  // The last region counts as done although it is not read, so progress still reaches the full
  // size.
  EXPECT_EQ(pair[0], index.size());
}

TEST_F(FileCheck, ArcPackFailuresByPlace) {
  struct Case {
    const char* name;
    std::function<Bytes()> make;
    const char* file;
    int32_t code;
    // True when the failing name is the full path, as for regions; header and size failures give
    // it relative to the game folder.
    bool fullName;
  };
  // The order of the checks shows in the codes: 1,000 bytes are also too few for a first block,
  // yet the size is what gets reported for a data file.
  const Case cases[] = {
      {"odd size", [] { return Bytes(1000, 0); }, "a.dat0", ERR_CHECK_DATA_SIZE, false},
      {"short first block", [] { return Bytes(512, 0); }, "a.index", ERR_CHECK_FIRST_BLOCK_SHORT,
       false},
      {"first block hash",
       [] {
         Bytes b = tools::MakeDataFile(Bytes(128, 1));
         b[5] ^= 1;
         return b;
       },
       "a.dat0", ERR_CHECK_FIRST_BLOCK_HASH, false},
      {"index second block short", [] { return tools::MakeDataFileFirstBlock(0); }, "a.index",
       ERR_CHECK_INDEX_BLOCK_SHORT, false},
      {"data second block short",
       [] {
         Bytes b = tools::MakeDataFileFirstBlock(0);
         // 1,152 bytes are a multiple of 128, so the size passes and the second block, only 128
         // bytes long, is what fails.
         b.resize(1024 + 128, 0);
         return b;
       },
       "a.dat0", ERR_CHECK_INDEX_BLOCK_SHORT, false},
      {"data second block hash",
       [] {
         Bytes b = tools::MakeDataFile(Bytes(128, 1));
         b[1024 + 100] ^= 1;
         return b;
       },
       "a.dat1", ERR_CHECK_DATA_BLOCK_HASH, false},
      {"index second block hash",
       [] {
         Bytes b = tools::MakeIndexFile({Bytes(10, 1)});
         b[1024 + 500] ^= 1;
         return b;
       },
       "a.index2", ERR_CHECK_INDEX_BLOCK_HASH, false},
      {"data region",
       [] {
         Bytes b = tools::MakeDataFile(Pattern(1280, 1));
         // Byte 952 of the region, which starts at 2,048; both headers stay good.
         b[3000] ^= 1;
         return b;
       },
       "a.dat2", ERR_CHECK_REGION_HASH, true},
      {"data region past the end",
       [] {
         Bytes b = tools::MakeDataFile(Pattern(1280, 1));
         // Takes off one whole unit, from 3,328 to 3,200 bytes. The size is still acceptable, so
         // the fault is found only when the region ends too early.
         b.erase(b.end() - 128, b.end());
         return b;
       },
       "a.dat3", ERR_CHECK_REGION_HASH, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A spoiled file of the case before would otherwise be checked too and could fail first.
    std::filesystem::remove_all(testsupport::Utf8Path(dir.Native("game")));
    // The subfolder makes the relative name differ from the bare file name, so the two forms of
    // the failing name can be told apart.
    WriteBytes(dir.Native(std::string("game/sub/") + c.file), c.make());
    Utf8String name;
    EXPECT_EQ(Check(nullptr, &name), c.code);
    EXPECT_EQ(ecs::Last(), c.code);
    std::string expected =
        c.fullName ? dir.Native(std::string("game/sub/") + c.file) : std::string("sub/") + c.file;
    EXPECT_EQ(std::string(name.CStr()), expected);
    ecs::Clear();
  }
}

TEST_F(FileCheck, ListedFilesBySizeAndHash) {
  std::vector<FileInfoItem> items = {
      {"a.txt", Bytes{'a'}}, {"empty", Bytes()}, {"dir/b.bin", Pattern(600000, 4)}};
  // The numbers in a list may be stored in either byte order, and both must give the same result.
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian);
    std::filesystem::remove_all(testsupport::Utf8Path(dir.Native("game")));
    for (const auto& item : items)
      WriteBytes(dir.Native("game/l/" + item.name), item.content);
    WriteBytes(dir.Native("game/l/fileinfo.fiin"), tools::MakeFileInfoList(items, bigEndian));
    uint64_t pair[2];
    EXPECT_EQ(Check(pair), 0);
    // 1 + 0 + 600,000 bytes; the list itself adds nothing.
    EXPECT_EQ(pair[0], 600001u);
    EXPECT_EQ(pair[1], 600001u);
  }
  struct Case {
    const char* name;
    std::function<void()> spoil;
    int32_t code;
    // The name as the list has it, relative to the list's folder: "a.txt", not "l/a.txt".
    const char* failing;
  };
  const Case cases[] = {
      {"one byte longer",
       [&] {
         WriteBytes(dir.Native("game/l/a.txt"), Bytes{'a', 'b'});
       },
       ERR_LIST_FILE_SIZE, "a.txt"},
      {"flipped byte", [&] { Flip("l/dir/b.bin", 599999); }, ERR_LIST_FILE_HASH, "dir/b.bin"},
      {"missing",
       [&] { std::filesystem::remove(testsupport::Utf8Path(dir.Native("game/l/a.txt"))); },
       ERR_LIST_FILE_MISSING, "a.txt"},
      {"empty one not empty", [&] { WriteBytes(dir.Native("game/l/empty"), Bytes{'x'}); },
       ERR_LIST_EMPTY_FILE_NOT_EMPTY, "empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(testsupport::Utf8Path(dir.Native("game")));
    for (const auto& item : items)
      WriteBytes(dir.Native("game/l/" + item.name), item.content);
    WriteBytes(dir.Native("game/l/fileinfo.fiin"), tools::MakeFileInfoList(items, false));
    // Runs after the list was made from the good contents, so the list is right and the file on
    // disk is wrong.
    c.spoil();
    Utf8String name;
    EXPECT_EQ(Check(nullptr, &name), c.code);
    EXPECT_STREQ(name.CStr(), c.failing);
    ecs::Clear();
  }
}

TEST_F(FileCheck, MalformedListsAreRefused) {
  // Makes a good list of one entry and hands its bytes over to be damaged. The header takes 1,024
  // bytes; the entry after it begins with an 8-byte size, followed by the name in 64 bytes.
  auto list = [](std::function<void(Bytes&)> spoil) {
    Bytes b = tools::MakeFileInfoList({{"a", Bytes{'a'}}}, false);
    spoil(b);
    return b;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    int32_t code;
  };
  // The copied names include their closing zero, while the 64 letters n leave no room for one. The
  // list is little-endian, so byte 7 of the entry is the highest of the size: 0xff there turns 1
  // into 0xff00000000000001.
  const Case cases[] = {
      {"flag byte", list([](Bytes& b) { b[17] = 1; }), ERR_LIST_HEADER_FLAG},
      {"short header", Bytes(100, 0), ERR_LIST_HEADER_SHORT},
      {"entries past the end", list([](Bytes& b) { b[28] = 192; }), ERR_LIST_ENTRY_SHORT},
      {"name without its end", list([](Bytes& b) { std::memset(b.data() + 1024 + 8, 'n', 64); }),
       ERR_LIST_BAD_ENTRY},
      {"name leaving the folder",
       list([](Bytes& b) { std::memcpy(b.data() + 1024 + 8, "../../x", 8); }), ERR_LIST_BAD_ENTRY},
      {"absolute name", list([](Bytes& b) { std::memcpy(b.data() + 1024 + 8, "/etc/x", 7); }),
       ERR_LIST_BAD_ENTRY},
      {"huge size", list([](Bytes& b) { b[1024 + 7] = 0xff; }), ERR_LIST_BAD_ENTRY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(testsupport::Utf8Path(dir.Native("game")));
    // The listed file is present and correct, so nothing but the list can be at fault.
    WriteBytes(dir.Native("game/a"), Bytes{'a'});
    WriteBytes(dir.Native("game/fileinfo.fiin"), c.bytes);
    FileListStore store;
    // A bad list is refused on loading, before any step. Step then has nothing to go on with, and
    // the code can still be read.
    EXPECT_FALSE(store.Load(dir.Path("game")));
    uint64_t pair[2];
    EXPECT_FALSE(store.Step(pair));
    EXPECT_EQ(store.FailingCode(), c.code);
    EXPECT_EQ(ecs::Last(), c.code);
    ecs::Clear();
  }
}

TEST_F(FileCheck, FilterLeavesFilesOut) {
  WriteBytes(dir.Native("game/a.dat0"), Bytes(100, 0));
  WriteBytes(dir.Native("game/b/c.dat0"), tools::MakeDataFile(Bytes(128, 1)));
  FileListStore store;
  // The filter sees paths relative to the game folder, and 0 leaves a file out. The 100 bytes of
  // a.dat0 are no valid data file, so the check passes only if it is skipped.
  store.SetFilter([](const char* path) { return std::strncmp(path, "b/", 2) == 0 ? 1 : 0; });
  ASSERT_TRUE(store.Load(dir.Path("game")));
  uint64_t pair[2];
  RunCheck(store, pair);
  EXPECT_EQ(store.FailingCode(), 0);
}

}  // namespace
}  // namespace orvyn::patch

namespace orvyn::patch {
namespace {

TEST_F(FileCheck, WholeFileChecksOfArcPackFiles) {
  const Bytes data = tools::MakeDataFile(Pattern(128 * 5, 4));
  // Regions at 2,048 (300 bytes) and 2,348 (70 bytes); the two empty ones store zero hashes.
  const Bytes index = tools::MakeIndexFile({Pattern(300, 5), Bytes(), Pattern(70, 6)});
  // Stands for no flip at all; no real offset can reach it.
  constexpr size_t kWhole = SIZE_MAX;
  // The flips cover the first header, the second header and the regions. 2348 + 69 is the last
  // byte of the index file's second filled region, so a hash that stopped one byte short would be
  // caught.
  struct Case {
    bool isIndex;
    size_t flip;
    bool passes;
  } cases[] = {
      {false, kWhole, true},     {false, 2048 + 7, false}, {false, 100, false},
      {false, 1024 + 40, false}, {true, kWhole, true},     {true, 2048 + 10, false},
      {true, 2348 + 69, false},  {true, 1024 + 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.isIndex ? "index" : "data") << " flip " << c.flip);
    Bytes bytes = c.isIndex ? index : data;
    if (c.flip != kWhole)
      bytes[c.flip] ^= 0x20;
    const std::string name = c.isIndex ? "game/a.index" : "game/a.dat0";
    WriteBytes(dir.Native(name), bytes);
    EXPECT_EQ(c.isIndex ? VerifyIndexFile(dir.Path(name)) : VerifyDataFile(dir.Path(name)),
              c.passes);
  }
  // A file that is not there counts as failed.
  EXPECT_FALSE(VerifyDataFile(dir.Path("game/missing.dat0")));
  EXPECT_FALSE(VerifyIndexFile(dir.Path("game/missing.index")));
}

TEST(FileCheckUnreadable, FilesThatCannotBeOpenedFailTheCheck) {
  struct Case {
    const char* name;
    int32_t code;
  };
  const Case cases[] = {{"arcpack/a.dat0", ERR_CHECK_OPEN}, {"l/fileinfo.fiin", ERR_LIST_OPEN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.Native(std::string("game/") + c.name);
    std::filesystem::create_directories(testsupport::Utf8Path(path).parent_path());
    // The link points at nothing, so the name turns up in the folder but cannot be opened. That
    // gives an unreadable file without depending on permissions.
    if (!testing::MakeLink(dir.Native("nowhere"), path))
      GTEST_SKIP() << testing::kNoLinksHere;
    FileListStore store;
    EXPECT_FALSE(store.Load(dir.Path("game")));
    uint64_t pair[2];
    // Load has already failed; the limit of ten keeps a Step that goes on returning true from
    // hanging the test.
    for (int i = 0; i < 10 && store.Step(pair); ++i) {
    }
    EXPECT_EQ(store.FailingCode(), c.code);
    ecs::Clear();
  }
}

}  // namespace
}  // namespace orvyn::patch
