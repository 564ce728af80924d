#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "foundation/errors/error_code_stack.h"
#include "patch/engine/arcpack_block_codec.h"
#include "patch/engine/byte_order.h"
#include "patch/engine/engine_codes.h"
#include "patch/engine/game_file_content.h"
#include "patch/engine/game_file_operations.h"
#include "patch/engine/tests/engine_test_support.h"
#include "patch/engine/tests/peak_memory.h"
#include "testsupport/utf8_path.h"
#include "tools/patchgen/patch_description.h"

namespace orvyn::patch {
namespace {

namespace ecs = foundation::ErrorCodeStack;
using foundation::Utf8String;
using foundation::testing::FaultRule;
using foundation::testing::FsOp;
using testing::Bytes;
using testing::Exists;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

std::unique_ptr<ArpkCommand> FileCommand(char operation, const std::string& path, uint64_t offset,
                                         const Bytes& plain, uint16_t expansion = 0) {
  auto c = std::make_unique<ArpkCommand>();
  c->letter = 'F';
  c->stored[0] = static_cast<uint8_t>(operation);
  c->fileOffset = offset;
  c->expansionId = expansion;
  Bytes blocks = plain.empty() ? Bytes() : tools::EncodeBlocks(plain);
  c->pathLength = static_cast<uint32_t>(path.size() + 1);
  c->dataLength = c->pathLength + blocks.size();
  c->data.reset(new uint8_t[c->dataLength + 1]);
  std::memcpy(c->data.get(), path.c_str(), path.size() + 1);
  if (!blocks.empty())
    std::memcpy(c->data.get() + c->pathLength, blocks.data(), blocks.size());
  c->size = static_cast<uint32_t>(32 + c->dataLength);
  return c;
}

Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

struct FileOperations : ::testing::Test {
  ~FileOperations() override { ecs::Clear(); }
  int Run(const ArpkCommand& c, Utf8String* deleted = nullptr) {
    return RunFileOperation(dir.Path("game"), c, -1, outputFile, deleted);
  }
  TempDir dir;
  OutputFileCache outputFile;
  // Retry waits are recorded, not sat out.
  foundation::testing::FaultyFileSystem files;
  foundation::testing::ScopedFileSystem scopedFiles{files};
};

TEST_F(FileOperations, AddsTruncateAtZeroAndOverwriteInPlaceElsewhere) {
  WriteText(dir.Native("game/f.txt"), "0123456789");
  ASSERT_EQ(Run(*FileCommand('A', "f.txt", 4, Text("ab"))), 0);
  outputFile.Close();
  EXPECT_EQ(ReadText(dir.Native("game/f.txt")), "0123ab6789");
  ASSERT_EQ(Run(*FileCommand('A', "f.txt", 0, Text("xy"))), 0);
  outputFile.Close();
  EXPECT_EQ(ReadText(dir.Native("game/f.txt")), "xy");
  ASSERT_EQ(Run(*FileCommand('A', "new/deep/g.bin", 3, Text("z"))), 0);
  outputFile.Close();
  EXPECT_EQ(testing::ReadBytes(dir.Native("game/new/deep/g.bin")), (Bytes{0, 0, 0, 'z'}));
}

// An add from the start first tries the file as a new one; whatever stands at the name, the
// outcome is that of opening it to be replaced, and the walk's error state is left as it was.
TEST_F(FileOperations, AnAddFromTheStartMakesOrReplacesTheFileAlike) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> before;
    int code;
    const char* after;  // the file's text afterwards, null: not a file
  };
  const Case cases[] = {
      {"missing", [](const std::string&) {}, 0, "new"},
      {"longer", [](const std::string& p) { WriteText(p, "an older text"); }, 0, "new"},
      {"a folder",
       [](const std::string& p) { std::filesystem::create_directories(testsupport::Utf8Path(p)); },
       ERR_FILEOP_OPEN, nullptr},
  };
  for (const bool codesHeld : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << (codesHeld ? ", codes held" : ""));
      std::filesystem::remove_all(testsupport::Utf8Path(dir.Native("game/f.txt")));
      std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("game")));
      c.before(dir.Native("game/f.txt"));
      ecs::Clear();
      if (codesHeld)
        ecs::Push(20001);
      const int code = Run(*FileCommand('A', "f.txt", 0, Text("new")));
      outputFile.Close();
      EXPECT_EQ(code, c.code);
      if (c.after != nullptr) {
        EXPECT_EQ(ReadText(dir.Native("game/f.txt")), c.after);
      }
      if (code == 0) {
        foundation::ErrorCodeList codes;
        ecs::CopyToList(codes);
        EXPECT_EQ(codes,
                  codesHeld ? foundation::ErrorCodeList{20001} : foundation::ErrorCodeList{});
      }
    }
  }
  ecs::Clear();
}

TEST_F(FileOperations, ConsecutiveAddsToOneFileOpenItOnce) {
  Bytes big = testing::Pattern(40000, 5);
  ASSERT_EQ(Run(*FileCommand('A', "a.bin", 0, Bytes(big.begin(), big.begin() + 20000))), 0);
  ASSERT_EQ(Run(*FileCommand('A', "a.bin", 20000, Bytes(big.begin() + 20000, big.end()))), 0);
  EXPECT_EQ(outputFile.OpenCount(), 1u);
  ASSERT_EQ(Run(*FileCommand('A', "b.bin", 0, Text("b"))), 0);
  ASSERT_EQ(Run(*FileCommand('A', "a.bin", 40000, Text("!"))), 0);
  EXPECT_EQ(outputFile.OpenCount(), 3u);
  outputFile.Close();
  Bytes expected = big;
  expected.push_back('!');
  EXPECT_EQ(testing::ReadBytes(dir.Native("game/a.bin")), expected);
}

// Replaced whole, a file keeps its old bytes and permissions until its adds are done with, then
// has the new bytes at once; nothing else is left beside it. An add into the middle keeps what the
// target holds around it, as in place.
TEST_F(FileOperations, AFileReplacedWholeIsOldUntilItsAddsEndThenNew) {
  outputFile.SetReplaceWhole(true);
  const std::string program = dir.Native("game/prog.exe");
  WriteText(program, "old program");
  namespace fs = std::filesystem;
  fs::permissions(testsupport::Utf8Path(program),
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec);
  const fs::perms permissions = fs::status(testsupport::Utf8Path(program)).permissions();
  const Bytes fresh = testing::Pattern(40000, 5);
  ASSERT_EQ(Run(*FileCommand('A', "prog.exe", 0, Bytes(fresh.begin(), fresh.begin() + 20000))), 0);
  ASSERT_EQ(Run(*FileCommand('A', "prog.exe", 20000, Bytes(fresh.begin() + 20000, fresh.end()))),
            0);
  EXPECT_EQ(ReadText(program), "old program");
  EXPECT_EQ(outputFile.OpenCount(), 1u);
  // The next operation that is no add ends the file.
  ASSERT_EQ(Run(*FileCommand('M', "folder", 0, {})), 0);
  EXPECT_TRUE(testing::ReadBytes(program) == fresh);
  EXPECT_EQ(fs::status(testsupport::Utf8Path(program)).permissions(), permissions);
  EXPECT_EQ(foundation::testing::NamesIn(dir.Native("game")),
            (std::vector<std::string>{"folder", "prog.exe"}));

  WriteText(dir.Native("game/f.txt"), "0123456789");
  ASSERT_EQ(Run(*FileCommand('A', "f.txt", 4, Text("ab"))), 0);
  ASSERT_EQ(outputFile.Close(), 0);
  EXPECT_EQ(ReadText(dir.Native("game/f.txt")), "0123ab6789");
}

// A replacement that cannot be written, or cannot take its target's place, leaves the old file and
// no trace of itself.
TEST_F(FileOperations, AFileReplacedWholeThatFailsLeavesTheOldFile) {
  outputFile.SetReplaceWhole(true);
  const std::string program = dir.Native("game/prog.exe");
  WriteText(program, "old program");
  files.AddRule(FaultRule::Fail(FsOp::Write, EIO, "prog.exe", -1, 1));
  EXPECT_EQ(Run(*FileCommand('A', "prog.exe", 0, testing::Pattern(400000, 6))),
            ERR_ARC_SHORT_WRITE);
  EXPECT_EQ(ReadText(program), "old program");
  EXPECT_EQ(foundation::testing::NamesIn(dir.Native("game")), std::vector<std::string>{"prog.exe"});

  files.ClearRules();
  files.AddRule(FaultRule::Fail(FsOp::Rename, EBUSY, "prog.exe"));
  ASSERT_EQ(Run(*FileCommand('A', "prog.exe", 0, Text("new program"))), 0);
  EXPECT_EQ(outputFile.Close(), ERR_ARC_SHORT_WRITE);
  EXPECT_NE(std::string(ecs::GetMessage().CStr()).find("prog.exe"), std::string::npos);
  EXPECT_EQ(ReadText(program), "old program");
  EXPECT_EQ(foundation::testing::NamesIn(dir.Native("game")), std::vector<std::string>{"prog.exe"});
}

TEST_F(FileOperations, ContentThatDoesNotDecodeWritesNothing) {
  auto c = FileCommand('A', "bad.bin", 0, Bytes(5000, 'q'));
  c->data[c->pathLength + 16 + 3] ^= 0x55;
  EXPECT_EQ(Run(*c), ERR_FILEOP_BAD_CONTENT);
  EXPECT_FALSE(Exists(dir.Native("game/bad.bin")));
  EXPECT_NE(std::string(ecs::GetMessage().CStr()).find("bad.bin"), std::string::npos);
}

// Content whose blocks are already encoded (the path's own bytes first, as the command carries it).
std::unique_ptr<ArpkCommand> AddOfBlocks(const std::string& path, uint64_t offset,
                                         const Bytes& blocks) {
  auto c = FileCommand('A', path, offset, {});
  c->dataLength = c->pathLength + blocks.size();
  c->data.reset(new uint8_t[c->dataLength + 1]);
  std::memcpy(c->data.get(), path.c_str(), path.size() + 1);
  std::memcpy(c->data.get() + c->pathLength, blocks.data(), blocks.size());
  c->size = static_cast<uint32_t>(32 + c->dataLength);
  return c;
}

TEST_F(FileOperations, ContentOfAnyLengthArrivesWholeAtItsOffset) {
  const uint64_t kept = GameFileContent::KEPT_PLAIN_BYTES;
  struct Case {
    uint64_t length;
    bool stored;
  } cases[] = {{10, false}, {kept, true}, {kept + 1, false}, {2 * kept + 777, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    WriteText(dir.Native("game/f.bin"), "0123456789");
    Bytes plain = testing::Pattern(static_cast<size_t>(c.length), 9);
    // Runs of 64 equal bytes compress well and quickly.
    for (size_t i = 0; !c.stored && i < plain.size(); ++i)
      plain[i] = static_cast<uint8_t>(i / 64);
    const Bytes blocks = c.stored ? tools::EncodeStoredBlocks(plain) : tools::EncodeBlocks(plain);
    ASSERT_EQ(Run(*AddOfBlocks("f.bin", 3, blocks)), 0);
    outputFile.Close();
    Bytes expected = {'0', '1', '2'};
    expected.insert(expected.end(), plain.begin(), plain.end());
    if (expected.size() < 10)
      expected.insert(expected.end(), {'7', '8', '9'});
    EXPECT_TRUE(testing::ReadBytes(dir.Native("game/f.bin")) == expected);
  }
}

TEST_F(FileOperations, LongContentThatFailsLateWritesNothing) {
  WriteText(dir.Native("game/kept.bin"), "keep");
  const uint64_t length = GameFileContent::KEPT_PLAIN_BYTES * 2;
  // Stored blocks followed by one that declares no plain bytes.
  Bytes stored = tools::EncodeBlocks(testing::Pattern(static_cast<size_t>(length), 4));
  Bytes empty(128, 0);
  StoreLe32(empty.data(), 16);
  stored.insert(stored.end(), empty.begin(), empty.end());
  // Compressed blocks whose last one no longer inflates to what its header says.
  Bytes zeros = tools::EncodeBlocks(Bytes(static_cast<size_t>(length), 0));
  ASSERT_EQ(zeros.size() % 128, 0u);
  zeros[zeros.size() - 128 + 16] ^= 0xff;
  for (const Bytes* blocks : {&stored, &zeros}) {
    EXPECT_EQ(Run(*AddOfBlocks("kept.bin", 0, *blocks)), ERR_FILEOP_BAD_CONTENT);
    EXPECT_TRUE(ReadText(dir.Native("game/kept.bin")) == "keep");
  }
}

// A patch of a few megabytes must not make an add take hundreds: neither blocks that declare far
// more plain bytes than they hold, nor content that really decodes to much.
TEST_F(FileOperations, DeclaredSizesNeverDecideTheMemoryAnAddTakes) {
  auto addBoth = [&]() -> int {
    // 40,000 junk blocks of 128 bytes, each declaring 16,384 plain bytes: 655 MB declared.
    Bytes junk(128 * 40000, 0x5a);
    for (size_t at = 0; at < junk.size(); at += 128) {
      const uint32_t fields[4] = {16, 0, 100, 16384};
      for (int f = 0; f < 4; ++f)
        StoreLe32(junk.data() + at + 4 * f, fields[f]);
    }
    // 64 MiB of zeros in 4,195 identical compressed blocks.
    const Bytes one = tools::EncodeBlocks(Bytes(BLOCK_MAX_PLAIN, 0));
    Bytes zeros;
    for (int i = 0; i < 4195; ++i)
      zeros.insert(zeros.end(), one.begin(), one.end());
    auto junkAdd = AddOfBlocks("junk.bin", 0, junk);
    auto zerosAdd = AddOfBlocks("zeros.bin", 0, zeros);
    junk.clear();
    junk.shrink_to_fit();
    const long before = testing::PeakResidentKiB();
    if (Run(*junkAdd) != ERR_FILEOP_BAD_CONTENT || Exists(dir.Native("game/junk.bin")))
      return 2;
    if (Run(*zerosAdd) != 0)
      return 3;
    outputFile.Close();
    if (std::filesystem::file_size(testsupport::Utf8Path(dir.Native("game/zeros.bin"))) !=
        4195u * BLOCK_MAX_PLAIN)
      return 4;
    const long grown = testing::PeakResidentKiB() - before;
    std::fprintf(stderr, "peak grew by %ld KiB\n", grown);
    return grown < 32 * 1024 ? 0 : 5;
  };
  // The child ends without running destructors: it removes its own folder first.
  auto inChild = [&] {
    const int code = addBoth();
    outputFile.Close();
    std::error_code ignored;
    std::filesystem::remove_all(testsupport::Utf8Path(dir.Root()), ignored);
    return code;
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(inChild()), ::testing::ExitedWithCode(0), "");
}

// Records the writes and the files handed over and makes them at once.
class RecordingWriter : public AddWriter {
 public:
  void PostWrite(foundation::Win32File& file, const uint8_t* bytes, uint64_t count, uint64_t offset,
                 std::shared_ptr<const void>, const Utf8String&) override {
    posted.push_back(count);
    uint64_t done = 0;
    file.WriteAt(bytes, static_cast<uint32_t>(count), &done, offset);
  }
  void PostFile(FilePlace place, const uint8_t* bytes, uint64_t count, std::shared_ptr<const void>,
                const Utf8String&) override {
    madeWhole.push_back(count);
    GameFileOpener opener(place);
    foundation::Win32File file;
    uint64_t done = 0;
    if (opener.CreateNew(place.name, file))
      file.WriteAt(bytes, static_cast<uint32_t>(count), &done, 0);
  }
  bool WritesTo(const Utf8String&) const override { return false; }
  bool WaitForWrites() override {
    ++waits;
    return true;
  }
  std::vector<uint64_t> posted;
  std::vector<uint64_t> madeWhole;
  int waits = 0;
};

// With a writer thread at hand, a large add is handed over, and a small one that makes a file
// from its start in a folder that is there is handed over to be made whole; any other small one is
// written in place, after the writes handed over before it, as a plain loop of writes would.
TEST_F(FileOperations, LargeAddsAndSmallNewFilesAreHandedToTheWriter) {
  enum How { HERE, HANDED_OVER, MADE_WHOLE };
  struct Case {
    const char* path;
    size_t length;
    uint64_t offset;
    How how;
  };
  const Case cases[] = {{"f.bin", 1, 0, MADE_WHOLE},
                        {"f.bin", 700, 0, MADE_WHOLE},
                        {"f.bin", WRITE_BEHIND_SMALLEST - 1, 0, MADE_WHOLE},
                        {"f.bin", WRITE_BEHIND_SMALLEST, 0, HANDED_OVER},
                        {"f.bin", 1 << 20, 0, HANDED_OVER},
                        {"f.bin", 700, 100, HERE},
                        {"f.bin", WRITE_BEHIND_SMALLEST, 100, HANDED_OVER},
                        // Making a folder waits for the writes before it.
                        {"new/f.bin", 700, 0, HERE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.length) + " at " +
                 std::to_string(c.offset));
    // A folder held open cannot be removed on Windows.
    outputFile.ForgetFolder();
    std::filesystem::remove_all(testsupport::Utf8Path(dir.Native("game")));
    std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("game")));
    const Bytes content = testing::Pattern(c.length, 3);
    RecordingWriter writer;
    ASSERT_EQ(RunFileOperation(dir.Path("game"), *FileCommand('A', c.path, c.offset, content), -1,
                               outputFile, nullptr, nullptr, 0, nullptr, &writer),
              0);
    outputFile.Close();
    const std::vector<uint64_t> length{c.length};
    EXPECT_EQ(writer.posted, c.how == HANDED_OVER ? length : std::vector<uint64_t>{});
    EXPECT_EQ(writer.madeWhole, c.how == MADE_WHOLE ? length : std::vector<uint64_t>{});
    if (c.how == HERE) {
      EXPECT_GT(writer.waits, 0);
    }
    const Bytes written = testing::ReadBytes(dir.Native("game/") + c.path);
    ASSERT_EQ(written.size(), c.offset + c.length);
    EXPECT_TRUE(Bytes(written.begin() + static_cast<std::ptrdiff_t>(c.offset), written.end()) ==
                content);
  }
}

TEST_F(FileOperations, DeleteReportsThePathAndToleratesAMissingFile) {
  WriteText(dir.Native("game/d.txt"), "x");
  Utf8String deleted;
  ASSERT_EQ(Run(*FileCommand('D', "d.txt", 0, {}), &deleted), 0);
  EXPECT_EQ(std::string(deleted.CStr()), dir.Native("game/d.txt"));
  EXPECT_FALSE(Exists(dir.Native("game/d.txt")));
  Utf8String none;
  ASSERT_EQ(Run(*FileCommand('D', "d.txt", 0, {}), &none), 0);
  EXPECT_TRUE(none.IsEmpty());
}

TEST_F(FileOperations, OpenRetriesWaitThroughTheSleeper) {
  WriteText(dir.Native("game/blocker"), "I am a file");
  EXPECT_EQ(Run(*FileCommand('A', "blocker/inside.txt", 0, Text("x"))), ERR_FILEOP_OPEN);
  EXPECT_EQ(files.Sleeps(), std::vector<uint32_t>(15, 2000));
}

TEST_F(FileOperations, RemoveExpansionDeletesOnlyThatExpansion) {
  const char* files[] = {
      "arcpack/ex1/a.dat0", "arcpack/ex1/sub/b.dat0", "arcpack/ex1/ex1.ver",  "movie/ex1/00001.bk2",
      "movie/ex1/99.bk2",   "arcpack/ex10/c.dat0",    "arcpack/orvyn/d.dat0", "top.txt"};
  for (const char* f : files)
    WriteText(dir.Native(std::string("game/") + f), "x");
  ASSERT_EQ(Run(*FileCommand('R', "", 0, {}, 1)), 0);
  EXPECT_FALSE(Exists(dir.Native("game/arcpack/ex1/a.dat0")));
  EXPECT_FALSE(Exists(dir.Native("game/arcpack/ex1/sub")));
  EXPECT_FALSE(Exists(dir.Native("game/movie/ex1/99.bk2")));
  for (const char* kept : {"arcpack/ex1/ex1.ver", "movie/ex1/00001.bk2", "arcpack/ex10/c.dat0",
                           "arcpack/orvyn/d.dat0", "top.txt"}) {
    EXPECT_TRUE(Exists(dir.Native(std::string("game/") + kept))) << kept;
  }
  ASSERT_EQ(Run(*FileCommand('R', "", 0, {}, 0)), 0);
  EXPECT_FALSE(Exists(dir.Native("game/top.txt")));
  EXPECT_FALSE(Exists(dir.Native("game/arcpack/orvyn/d.dat0")));
  EXPECT_TRUE(Exists(dir.Native("game/arcpack/ex10/c.dat0")));

  WriteText(dir.Native("game/plain"), "x");
  EXPECT_EQ(Run(*FileCommand('R', "plain", 0, {}, 1)), ERR_FILEOP_NOT_FOLDER);
  EXPECT_NE(std::string(ecs::GetMessage().CStr()).find("plain"), std::string::npos);
}

TEST_F(FileOperations, DeletesThatKeepFailingRetryThenNameTheFile) {
  struct Case {
    char operation;
    const char* path;
    uint16_t expansion;
    int code;
  } cases[] = {{'D', "held.txt", 0, ERR_FILEOP_DELETE}, {'R', "", 3, ERR_FILEOP_REMOVE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    WriteText(dir.Native("game/held.txt"), "x");
    WriteText(dir.Native("game/arcpack/ex3/held.dat0"), "x");
    foundation::testing::FaultyFileSystem faulty;
    faulty.AddRule(
        foundation::testing::FaultRule::Fail(foundation::testing::FsOp::Unlink, EBUSY, "held"));
    {
      foundation::testing::ScopedFileSystem scoped(faulty);
      EXPECT_EQ(Run(*FileCommand(c.operation, c.path, 0, {}, c.expansion)), c.code);
    }
    EXPECT_EQ(faulty.Sleeps(), std::vector<uint32_t>(10, 1000));
    EXPECT_NE(std::string(ecs::GetMessage().CStr()).find("held"), std::string::npos);
    ecs::Clear();
  }
}

TEST_F(FileOperations, RemovalsNeverFollowLinks) {
  WriteText(dir.Native("outside/keep.dat0"), "precious");
  std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("game/arcpack/ex2")));
  if (!testing::MakeLink(dir.Native("outside"), dir.Native("game/arcpack/ex2/link")))
    GTEST_SKIP() << testing::kNoLinksHere;
  ASSERT_EQ(Run(*FileCommand('R', "", 0, {}, 2)), 0);
  EXPECT_EQ(ReadText(dir.Native("outside/keep.dat0")), "precious");
}

TEST_F(FileOperations, MakeFolderCreatesTheTree) {
  ASSERT_EQ(Run(*FileCommand('M', "a/b/c", 0, {})), 0);
  EXPECT_TRUE(std::filesystem::is_directory(testsupport::Utf8Path(dir.Native("game/a/b/c"))));
}

TEST_F(FileOperations, PathsOutsideTheGameFolderAreRefused) {
  std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("game")));
  std::filesystem::create_directories(testsupport::Utf8Path(dir.Native("elsewhere")));
  if (!testing::MakeLink(dir.Native("elsewhere"), dir.Native("game/escape")))
    GTEST_SKIP() << testing::kNoLinksHere;
  WriteText(dir.Native("victim.txt"), "keep");
  const char* paths[] = {"/etc/passwd", "../victim.txt",        "a/../../victim.txt", "C:\\x.txt",
                         "C:x.txt",     "\\\\server\\share\\x", "escape/owned.txt",   "a\x01.txt"};
  for (char op : {'A', 'D', 'M', 'R'}) {
    for (const char* path : paths) {
      SCOPED_TRACE(std::string(1, op) + " " + path);
      EXPECT_EQ(Run(*FileCommand(op, path, 0, op == 'A' ? Text("owned") : Bytes())),
                ERR_FILEOP_BAD_PATH);
    }
  }
  EXPECT_EQ(ReadText(dir.Native("victim.txt")), "keep");
  EXPECT_TRUE(std::filesystem::is_empty(testsupport::Utf8Path(dir.Native("elsewhere"))));
}

// The files after the first in a folder are opened in the folder held open, with no look at the
// path from the game folder down: many small files cost what a plain loop writing them costs.
TEST_F(FileOperations, FilesOfAFolderHeldOpenAreWrittenWithoutLookingAtThePath) {
  ASSERT_EQ(Run(*FileCommand('A', "data/sub/f0.txt", 0, Text("0"))), 0);
  const int looks = files.CallCount(FsOp::Status);
  for (int i = 1; i < 10; ++i) {
    const std::string name = "data/sub/f" + std::to_string(i) + ".txt";
    ASSERT_EQ(Run(*FileCommand('A', name, 0, Text(std::to_string(i)))), 0) << name;
  }
  outputFile.Close();
  EXPECT_EQ(files.CallCount(FsOp::Status), looks);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(ReadText(dir.Native("game/data/sub/f" + std::to_string(i) + ".txt")),
              std::to_string(i));
}

// A link standing at a file's name in a folder held open is refused at once, however the file is
// added to, and nothing outside changes.
TEST_F(FileOperations, ALinkInAFolderHeldOpenIsRefusedAtOnce) {
  for (uint64_t offset : {uint64_t{0}, uint64_t{2}}) {
    SCOPED_TRACE(offset);
    std::filesystem::remove_all(testsupport::Utf8Path(dir.Native("game")));
    WriteText(dir.Native("outside/victim.txt"), "keep");
    WriteText(dir.Native("game/data/real.txt"), "real");
    if (!testing::MakeLink(dir.Native("outside/victim.txt"), dir.Native("game/data/link.txt")))
      GTEST_SKIP() << testing::kNoLinksHere;
    ASSERT_EQ(Run(*FileCommand('A', "data/real.txt", 0, Text("new"))), 0);
    EXPECT_EQ(Run(*FileCommand('A', "data/link.txt", offset, Text("owned"))), ERR_FILEOP_BAD_PATH);
    outputFile.Close();
    // The next round removes the folder.
    outputFile.ForgetFolder();
    ecs::Clear();
    EXPECT_EQ(ReadText(dir.Native("outside/victim.txt")), "keep");
    EXPECT_TRUE(files.Sleeps().empty());
  }
}

// Another program swaps a folder of the game, or the file itself, for a link to the same place
// in a folder outside at the very moment the operation reaches for it, after its path was
// checked: nothing outside changes.
TEST_F(FileOperations, AnEntrySwappedForALinkAfterTheCheckLeadsNothingOutside) {
  struct Case {
    const char* name;
    char operation;
    const char* path;
    uint64_t offset;
    uint16_t expansion;
    std::vector<FsOp> at;  // the swap comes just before the first of these calls
    const char* atPath;    // that names this
    const char* swapped;   // below game/
  };
  const Case cases[] = {
      {"add, folder swapped", 'A', "data/a.bin", 0, 0, {FsOp::Open}, "data/a.bin", "data"},
      {"add into the middle, folder swapped",
       'A',
       "data/a.bin",
       2,
       0,
       {FsOp::Open},
       "data/a.bin",
       "data"},
      {"add, file swapped", 'A', "data/a.bin", 0, 0, {FsOp::Open}, "data/a.bin", "data/a.bin"},
      {"add, folder above swapped",
       'A',
       "data/sub/b.bin",
       0,
       0,
       {FsOp::Open, FsOp::OpenFolder},
       "data/sub",
       "data"},
      {"delete, folder swapped", 'D', "data/a.bin", 0, 0, {FsOp::Unlink}, "data/a.bin", "data"},
      {"make folder, folder swapped",
       'M',
       "data/new",
       0,
       0,
       {FsOp::MakeDirectory, FsOp::OpenFolder},
       "data/new",
       "data"},
      {"remove expansion, folder swapped",
       'R',
       "",
       0,
       1,
       {FsOp::Unlink},
       "ex1/a.dat0",
       "arcpack/ex1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir outside;
    std::filesystem::remove_all(testsupport::Utf8Path(dir.Native("game")));
    for (const char* file : {"data/a.bin", "data/sub/b.bin", "arcpack/ex1/a.dat0"}) {
      WriteText(dir.Native(std::string("game/") + file), "game's");
      WriteText(outside.Native(file), "outside's");
    }
    const auto before = testing::Snapshot(outside.Root());
    bool swapped = false;
    files.ClearRules();
    for (FsOp op : c.at) {
      files.AddRule(FaultRule::Run(op, c.atPath, [&] {
        if (!swapped)
          swapped = testing::SwapForLink(dir.Native("game"), c.swapped, outside.Root());
      }));
    }
    Run(*FileCommand(c.operation, c.path, c.offset, c.operation == 'A' ? Text("written") : Bytes(),
                     c.expansion));
    outputFile.Close();
    ecs::Clear();
    if (!swapped)
      GTEST_SKIP() << testing::kNoLinksHere;
    EXPECT_EQ(testing::Snapshot(outside.Root()), before);
  }
}

}  // namespace
}  // namespace orvyn::patch
