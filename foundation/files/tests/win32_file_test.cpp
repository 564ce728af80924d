/*
 * Exercises the handle-based file class: how a mode string decides access, creation and position,
 * how opens retry, and how plain, positioned, gathered and copying transfers count their bytes.
 * Many tests put a fault-injecting file system in place for a scope, add a rule for one operation,
 * and then compare the return value, the byte count, the error stack and the file's contents. The
 * test file system must be in place before the file under test is opened, and rules meant for a
 * later call are added after the set-up writes. Errors are expected under Windows numbers even
 * though the faults are given as errno values.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "foundation/files/file_errors.h"
#include "foundation/files/tests/test_support.h"
#include "foundation/files/win32_file.h"

namespace orvyn::foundation::testing {
namespace {

// Goes to the start first, so that a read at the end of the file is not what gets tested. This
// moves the position, so a write that depends on the position has to come before it.
bool CanRead(Win32File& file) {
  char c;
  uint64_t done = 0;
  int64_t position = 0;
  file.Seek(0, Win32File::SEEK_ORIGIN_BEGIN, &position);
  return file.Read(&c, 1, &done);
}

// Writes at the current position and changes the file, so the expected contents hold for one call
// only: "N" over "old" gives "Nld" at the start and "oldN" at the end.
bool CanWrite(Win32File& file) {
  uint64_t done = 0;
  return file.Write("N", 1, &done) && done == 1;
}

TEST(Win32File, TheModeDecidesAccessCreationAndPosition) {
  struct Case {
    const char* mode;
    bool exists;
    bool opens;
    bool reads;
    bool writes;
    const char* contentsAfterWrite;  // after writing "N" once (when writable)
  } cases[] = {
      {"rb", true, true, true, false, "old"},
      {"rb", false, false, false, false, nullptr},
      {"r+b", true, true, true, true, "Nld"},
      {"rb+", true, true, true, false, "old"},  // '+' not right after the 'r'
      {"wr", true, true, true, false, "old"},   // an 'r' anywhere decides
      {"wb", true, true, false, true, "N"},
      {"w+b", true, true, true, true, "N"},
      {"wb", false, true, false, true, "N"},
      {"a", true, true, false, true, "oldN"},
      {"ab", false, true, false, true, "N"},
      {"a+", true, true, true, true, "oldN"},
      {"xyz", true, false, false, false, "old"},
      {"w+bx", true, false, false, false, "old"},  // 'x': only a file not there yet
      {"w+bx", false, true, true, true, "N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.exists ? " existing" : " missing"));
    ErrorCodeStack::Clear();
    TempDir dir;
    if (c.exists)
      WriteText(dir.Native("f"), "old");
    Win32File file;
    ASSERT_EQ(file.Open(dir.Path("f"), c.mode, 0), c.opens);
    EXPECT_EQ(file.IsOpen(), c.opens);
    if (!c.opens) {
      EXPECT_TRUE(ErrorCodeStack::HasError());
      // A refused open must leave an existing file as it was, neither emptied nor replaced. A file
      // that was missing has no contents to compare.
      if (c.exists) {
        EXPECT_EQ(ReadText(dir.Native("f")), c.contentsAfterWrite);
      }
      continue;
    }
    if (c.contentsAfterWrite != nullptr && std::string(c.mode).find('a') != std::string::npos) {
      int64_t position = -1;
      // The position is taken before the write below moves it; 3 is the length of "old".
      ASSERT_TRUE(file.Tell(&position));
      EXPECT_EQ(position, c.exists ? 3 : 0);  // opened at the end
    }
    // The write comes before the read. With "r+b" the other order would read one byte first and
    // leave "oNd" in place of "Nld".
    bool wrote = CanWrite(file);
    EXPECT_EQ(wrote, c.writes);
    if (std::string(c.mode).find('a') == std::string::npos || !c.reads) {
      EXPECT_EQ(CanRead(file), c.reads);
    }
    file.Close();
    EXPECT_EQ(ReadText(dir.Native("f")), c.contentsAfterWrite);
  }
}

TEST(Win32File, FailedOpensReportTheSystemErrorAsItsWindowsNumber) {
  ErrorCodeStack::Clear();
  TempDir dir;
  Win32File file;
  EXPECT_FALSE(file.Open(dir.Path("missing"), "rb", 0));
  // The system's cause comes first, under its Windows number: 2 for a file not found, and 87 below
  // for a mode that names no way to open.
  EXPECT_EQ(Codes(), (ErrorCodeList{2, ERR_WIN32_ERROR}));
  EXPECT_FALSE(file.Open(dir.Path("f"), "q", 0));
  EXPECT_EQ(Codes(), (ErrorCodeList{87, ERR_WIN32_ERROR}));
  // A known code is put on the stack because an empty one could not show the difference: the null
  // mode must leave the 1 where it is.
  ErrorCodeStack::ClearAndPush(1);
  EXPECT_FALSE(file.Open(dir.Path("f"), nullptr, 0));  // nothing reported
  EXPECT_EQ(Codes(), (ErrorCodeList{1}));
}

TEST(Win32File, WritingOpensMakeTheMissingFolderChain) {
  TempDir dir;
  for (const char* mode : {"wb", "ab"}) {
    Win32File file;
    // The path mixes both separators. Reading the file back through "a/b" shows that the backslash
    // made a folder and did not become part of a name.
    std::string relative = std::string("new-") + mode + "/a\\b/c.dat";
    ASSERT_TRUE(file.Open(dir.Path(relative), mode, 0)) << mode;
    uint64_t done = 0;
    ASSERT_TRUE(file.Write("xyz", 3, &done));
    file.Close();
    EXPECT_EQ(ReadText(dir.Native(std::string("new-") + mode + "/a/b/c.dat")), "xyz");
  }
  Win32File reader;
  // An open for reading in a missing folder fails and must not create that folder on the way.
  EXPECT_FALSE(reader.Open(dir.Path("nowhere/x"), "rb", 0));
  EXPECT_FALSE(Exists(dir.Native("nowhere")));
}

TEST(Win32File, AnAppendThatCannotReachTheEndClosesAndFails) {
  TempDir dir;
  WriteText(dir.Native("f"), "old");
  FaultyFileSystem fs;
  ScopedFileSystem scope(fs);
  // An append has to move to the end of the file while it opens. Were the file left open after
  // that move failed, the next write would land at the start, over "old".
  fs.AddRule(FaultRule::Fail(FsOp::Seek, EIO, "/f", 1));
  ErrorCodeStack::Clear();
  Win32File file;
  EXPECT_FALSE(file.Open(dir.Path("f"), "ab", 0));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(ErrorCodeStack::HasError());
  EXPECT_EQ(ReadText(dir.Native("f")), "old");
}

TEST(Win32File, ABareNameNeverAsksForAFolder) {
  FaultyFileSystem fs;
  ScopedFileSystem scope(fs);
  // The error is the one a missing folder would give. A name without a folder part leaves nothing
  // to create, so the open is tried once and not repeated.
  fs.AddRule(FaultRule::Fail(FsOp::Open, ENOENT));
  Win32File file;
  EXPECT_FALSE(file.Open("bare-name.bin", "wb", 0));
  EXPECT_EQ(fs.CallCount(FsOp::MakeDirectory), 0);
  EXPECT_EQ(fs.CallCount(FsOp::Open), 1);
}

// A retry makes sense only where waiting can help: the file is there, may be written, and is held
// by someone else. A missing or read-only file fails at once, however many retries are allowed.
TEST(Win32File, OpensRetryOnlyAnExistingWritableFile) {
  struct Case {
    const char* name;
    bool create;
    bool readOnly;
    int busyTimes;  // sharing violations before the file is free
    int retries;
    bool opens;
    // One wait comes before each repeated open. "held too long" with 2 retries opens three times
    // and waits twice; "held briefly" succeeds on its third open, also after two waits.
    size_t sleeps;
    int lastCode;
  } cases[] = {
      {"held briefly", true, false, 2, 3, true, 2, 0},
      {"held too long", true, false, 5, 2, false, 2, ERR_WIN32_ERROR},
      {"missing", false, false, 0, 5, false, 0, ERR_WIN32_ERROR},
      {"read-only", true, true, 5, 3, false, 0, ERR_WIN32_ERROR},
      {"no retries", true, false, 1, 0, false, 0, ERR_WIN32_ERROR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorCodeStack::Clear();
    TempDir dir;
    if (c.create)
      WriteText(dir.Native("f"), "data");
    if (c.readOnly)
      MakeReadOnly(dir.Native("f"));
    // Put in place after the file is made and marked read-only, so the set-up does not run into
    // the rule. The scope is declared after the file system it refers to and therefore ends first.
    FaultyFileSystem fs;
    ScopedFileSystem scope(fs);
    if (c.busyTimes > 0)
      fs.AddRule(FaultRule::Fail(FsOp::Open, EBUSY, "/f", c.busyTimes));
    Win32File file;
    EXPECT_EQ(file.Open(dir.Path("f"), "r+b", c.retries), c.opens);
    EXPECT_EQ(fs.Sleeps().size(), c.sleeps);
    for (uint32_t ms : fs.Sleeps())
      EXPECT_EQ(ms, 100u);
    // A successful open ends with 0: the busy tries before it leave no last code behind.
    EXPECT_EQ(ErrorCodeStack::Last(), c.lastCode);
    if (!c.opens && c.busyTimes > 0) {
      // 32 is the Windows sharing violation, which the busy error turns into. The read-only row
      // has it too, since its single try met the busy file.
      EXPECT_TRUE(ErrorCodeStack::Contains(32));
    }
  }
}

TEST(Win32File, NullArgumentsReport10710) {
  TempDir dir;
  WriteText(dir.Native("f"), "0123456789");
  Win32File file;
  ASSERT_TRUE(file.Open(dir.Path("f"), "r+b", 0));
  char buffer[4];
  uint64_t done = 0;
  struct Case {
    const char* name;
    // Captureless lambdas convert to this pointer, so calls with different parameters share one
    // table.
    bool (*call)(Win32File&, char*, uint64_t*);
    char* buffer;
    uint64_t* done;
  } cases[] = {
      {"read no buffer", [](Win32File& f, char* b, uint64_t* d) { return f.Read(b, 1, d); },
       nullptr, &done},
      {"read no result", [](Win32File& f, char* b, uint64_t* d) { return f.Read(b, 1, d); }, buffer,
       nullptr},
      {"write no buffer", [](Win32File& f, char* b, uint64_t* d) { return f.Write(b, 1, d); },
       nullptr, &done},
      {"write no result", [](Win32File& f, char* b, uint64_t* d) { return f.Write(b, 1, d); },
       buffer, nullptr},
      {"read-at no buffer", [](Win32File& f, char* b, uint64_t* d) { return f.ReadAt(b, 1, d, 6); },
       nullptr, &done},
      {"write-at no result",
       [](Win32File& f, char* b, uint64_t* d) { return f.WriteAt(b, 1, d, 6); }, buffer, nullptr},
  };
  // The rows share one open file and run in order. The two positioned ones come last, which is why
  // the position can be checked once after the loop.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The 1 must be gone afterwards: a bad argument replaces the earlier codes with its own.
    ErrorCodeStack::ClearAndPush(1);
    EXPECT_FALSE(c.call(file, c.buffer, c.done));
    EXPECT_EQ(Codes(), (ErrorCodeList{ERR_BAD_ARGUMENT}));
  }
  // The positioned forms fail after they moved: the position is at the offset.
  int64_t position = 0;
  ASSERT_TRUE(file.Tell(&position));
  EXPECT_EQ(position, 6);
}

TEST(Win32File, PositionedTransfersPutThePositionBack) {
  TempDir dir;
  Win32File file;
  ASSERT_TRUE(file.Open(dir.Path("f"), "w+b", 0));
  uint64_t done = 0;
  ASSERT_TRUE(file.Write("abcdef", 6, &done));
  int64_t position = 0;
  ASSERT_TRUE(file.Seek(2, Win32File::SEEK_ORIGIN_BEGIN, &position));
  char buffer[3] = {};
  // Reads "def" from offset 3 while the position stands at 2; the Tell below must still find 2
  // after this read and the write that follows.
  ASSERT_TRUE(file.ReadAt(buffer, 3, &done, 3));
  EXPECT_EQ(std::string(buffer, done), "def");
  ASSERT_TRUE(file.WriteAt("XY", 2, &done, 10));  // past the end: the file grows
  ASSERT_TRUE(file.Tell(&position));
  EXPECT_EQ(position, 2);
  uint64_t size = 0;
  ASSERT_TRUE(file.GetSize(&size));
  // The two bytes at offset 10 end the file at 12. Offsets 6 to 9 were not written and read back
  // as zeros.
  EXPECT_EQ(size, 12u);
  file.Close();
  // The length is given because the text holds zero bytes, at which a plain C string would end.
  EXPECT_EQ(ReadText(dir.Native("f")), std::string("abcdef\0\0\0\0XY", 12));
}

// A write larger than one system call's piece lands whole, and a piece that fails or falls short
// reports the bytes moved before it, as one large write would. Positioned pieces end at the file's
// multiples of the piece size: the write at offset 1 moves one byte less than a piece first.
TEST(Win32File, LargeWritesGoDownInPiecesWithTheSameOutcome) {
  TempDir dir;
  const size_t piece = Win32File::WRITE_PIECE_SIZE;
  // Written at offset 1, this goes down as piece - 1 bytes, then a full piece, then the last 6.
  std::string data(2 * piece + 5, '\0');
  // i * 7 alone repeats every 256 bytes, so pieces put in the wrong place could look right. The
  // slowly growing i / 251 breaks that repeat.
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>(i * 7 + i / 251);
  struct Case {
    const char* name;
    FaultRule rule;
    uint64_t budget;  // bytes the disk still takes; 0 = unlimited
    bool ok;
    uint64_t done;
    int lastCode;  // after a failure
  } cases[] = {
      {"whole", FaultRule(), 0, true, 2 * piece + 5, 0},
      {"second piece fails", FaultRule::Fail(FsOp::Write, ENOSPC, "f", 1, 1), 0, false, piece - 1,
       ERR_DISK_FULL},
      {"disk fills in the second piece", FaultRule(), piece + 10, true, piece + 10, 0},
      {"the first piece falls short", FaultRule::Shorten(FsOp::Write, piece - 3, "f"), 0, true,
       piece - 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorCodeStack::Clear();
    FaultyFileSystem fs;
    ScopedFileSystem scope(fs);
    Win32File file;
    ASSERT_TRUE(file.Open(dir.Path("f"), "w+b", 0));
    uint64_t done = 0;
    // Written before the rule and the budget exist, so neither counts it. The large write starts
    // at offset 1: it replaces the 'b' and must leave the 'a' alone.
    ASSERT_TRUE(file.Write("ab", 2, &done));
    fs.AddRule(c.rule);
    if (c.budget != 0)
      fs.SetWriteBudget(c.budget);
    // Only an error makes the call false; a write that falls short returns true with a smaller
    // count. With a budget of piece + 10, the first piece - 1 bytes land whole and 11 of the
    // second piece follow.
    EXPECT_EQ(file.WriteAt(data.data(), static_cast<uint32_t>(data.size()), &done, 1), c.ok);
    EXPECT_EQ(done, c.done);
    if (!c.ok) {
      EXPECT_EQ(ErrorCodeStack::Last(), c.lastCode);
    }
    file.Close();
    const std::string contents = ReadText(dir.Native("f"));
    // The file ends right after the bytes reported, plus the one at offset 0, so nothing was
    // written beyond a failed or short piece.
    ASSERT_EQ(contents.size(), c.done + 1);
    EXPECT_EQ(contents[0], 'a');
    EXPECT_TRUE(contents.compare(1, c.done, data, 0, c.done) == 0);
  }
}

// Buffers written as one land as their joined bytes would, cut where the file's multiples of the
// piece size fall whatever the buffers' own sizes: when writes past the first such multiple fail,
// exactly the bytes up to it are written.
TEST(Win32File, GatheredWritesLandAsTheirJoinedBytesWould) {
  TempDir dir;
  const size_t piece = Win32File::WRITE_PIECE_SIZE;
  struct Case {
    const char* name;
    uint64_t offset;
    // The lengths of the buffers handed over together. A length of 0 is allowed and must add
    // nothing.
    std::vector<size_t> sizes;
  } cases[] = {
      {"one small", 5, {10}},
      {"several inside one piece", 100, {1, 0, 7, 300}},
      {"across multiples", piece - 3, {2, piece, 5, piece + 9}},
      {"from a multiple", 2 * piece, {piece / 2, piece / 2, piece}},
      {"many small", 7, std::vector<size_t>(40, 4000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string joined;
    std::vector<std::string> buffers;
    // The letters run on from one buffer to the next, because they depend on the place in the
    // joined text; a buffer that is skipped or out of order shows up in the comparison.
    for (size_t size : c.sizes) {
      std::string b(size, '\0');
      for (size_t i = 0; i < size; ++i)
        b[i] = static_cast<char>('a' + (joined.size() + i) % 23);
      joined += b;
      buffers.push_back(b);
    }
    // Built only once the buffers are complete. The pieces point into the strings, and a growing
    // vector may move its strings, which can leave earlier pointers dangling.
    std::vector<platform::fs::WritePiece> pieces;
    for (const auto& b : buffers)
      pieces.push_back({b.data(), b.size()});
    // Whole on the real file system (one gathered system call a piece); through the fault layer
    // with the writes past the first multiple failing.
    for (const bool fail : {false, true}) {
      SCOPED_TRACE(fail ? "writes past the first multiple fail" : "whole");
      FaultyFileSystem fs;
      // Optional because the scope lasts as long as this object: in the "whole" run it stays empty
      // and the writes reach the real file system.
      std::optional<ScopedFileSystem> scope;
      if (fail)
        scope.emplace(fs);
      Win32File file;
      ASSERT_TRUE(file.Open(dir.Path("g"), "w+b", 0));
      // Bytes from the offset up to the next multiple of the piece size: 3 for an offset of piece
      // - 3, and a full piece for an offset that is itself a multiple.
      const size_t first = piece - c.offset % piece;
      if (fail)
        fs.AddRule(FaultRule::FailWritesPast(c.offset + first, EIO, "g"));
      uint64_t done = 0;
      // The rule bites only when the data reaches past that multiple. Ten bytes at offset 5 stay
      // in front of it, so that write succeeds even with the rule in place.
      const bool failsHere = fail && joined.size() > first;
      EXPECT_EQ(file.WriteGatheredAt(pieces.data(), pieces.size(), &done, c.offset), !failsHere);
      const size_t expected = failsHere ? first : joined.size();
      EXPECT_EQ(done, expected);
      int64_t position = -1;
      ASSERT_TRUE(file.Tell(&position));
      // The position of the newly opened file does not move, whether the gathered write succeeded
      // or failed.
      EXPECT_EQ(position, 0);
      file.Close();
      const std::string contents = ReadText(dir.Native("g"));
      ASSERT_EQ(contents.size(), c.offset + expected);
      // The bytes in front of the offset were not written and must read as zeros.
      EXPECT_EQ(contents.substr(0, c.offset), std::string(c.offset, '\0'));
      EXPECT_TRUE(contents.compare(c.offset, expected, joined, 0, expected) == 0);
    }
  }
}

TEST(Win32File, OffsetsAndSizesAre64Bit) {
  TempDir dir;
  Win32File file;
  ASSERT_TRUE(file.Open(dir.Path("sparse"), "w+b", 0));
  // Cut to 32 bits this offset would be 1 GiB + 7, so the size check below would catch a narrowing
  // on the way.
  const uint64_t far = (5ull << 30) + 7;  // past 4 GiB: sparse on the disk
  uint64_t done = 0;
  ASSERT_TRUE(file.WriteAt("Z", 1, &done, far));
  uint64_t size = 0;
  ASSERT_TRUE(file.GetSize(&size));
  EXPECT_EQ(size, far + 1);
  int64_t position = 0;
  // One byte back from the end, where the size is far + 1, is the offset of the 'Z' itself.
  ASSERT_TRUE(file.Seek(-1, Win32File::SEEK_ORIGIN_END, &position));
  EXPECT_EQ(static_cast<uint64_t>(position), far);
  char c = 0;
  ASSERT_TRUE(file.Read(&c, 1, &done));
  EXPECT_EQ(c, 'Z');
  // An origin that is none of the known ones is refused, and so is a null pointer for the
  // resulting position.
  EXPECT_FALSE(file.Seek(0, 3, &position));
  EXPECT_FALSE(file.Seek(0, Win32File::SEEK_ORIGIN_BEGIN, nullptr));
}

TEST(Win32File, ReadingAtTheEndGivesZeroAndCopiesStopThere) {
  TempDir dir;
  std::string data(10000, '\0');
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>(i * 7);
  WriteText(dir.Native("src"), data);
  struct Case {
    const char* name;
    bool all;
    uint64_t count;
    uint64_t expectedTotal;
  } cases[] = {
      {"all", true, 0, 10000},
      {"exact", false, 5000, 5000},
      {"nothing", false, 0, 0},
      {"more than there is", false, 20000, 10000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Win32File source;
    Win32File target;
    ASSERT_TRUE(source.Open(dir.Path("src"), "rb", 0));
    ASSERT_TRUE(target.Open(dir.Path("dst"), "wb", 0));
    // Starts at a value that no row expects, so the "nothing" row passes only if the call sets the
    // total to 0.
    uint64_t total = 99;
    EXPECT_TRUE(c.all ? target.CopyAll(source, &total) : target.CopyFrom(source, c.count, &total));
    EXPECT_EQ(total, c.expectedTotal);
    target.Close();
    EXPECT_EQ(ReadText(dir.Native("dst")), data.substr(0, c.expectedTotal));
    char byte;
    uint64_t done = 1;
    // Only the rows that copied the whole source leave it at its end. A read there succeeds with 0
    // bytes; done starts at 1 to show that it is set.
    if (c.expectedTotal == data.size()) {
      EXPECT_TRUE(source.Read(&byte, 1, &done));
      EXPECT_EQ(done, 0u);
    }
  }
  Win32File a;
  Win32File b;
  EXPECT_FALSE(a.CopyAll(b, nullptr));
  EXPECT_FALSE(a.CopyFrom(b, 1, nullptr));
}

TEST(Win32File, CopiesFailOnAReadErrorAShortWriteOrAFullDisk) {
  TempDir dir;
  WriteText(dir.Native("src"), std::string(10000, 'q'));
  struct Case {
    const char* name;
    FaultRule rule;
    uint64_t budget;  // bytes the disk still takes; 0 = unlimited
    // An upper bound, not an exact count: it limits what may be reported as copied before the
    // failure, out of 10,000 bytes.
    uint64_t totalAtMost;
    int lastCode;
  } cases[] = {
      {"read error", FaultRule::Fail(FsOp::Read, EIO, "src", 1, 1), 0, 4096, ERR_WIN32_ERROR},
      {"short write", FaultRule::Shorten(FsOp::Write, 100, "dst"), 0, 100, ERR_DISK_FULL},
      {"full disk", FaultRule::Fail(FsOp::Write, ENOSPC, "dst", -1, 1), 0, 4096, ERR_DISK_FULL},
      {"budget", FaultRule(), 6000, 6000, ERR_DISK_FULL},
  };
  for (const auto& c : cases) {
    // Both copy calls must fail in the same way, with the same last code and within the same
    // bound. Opening "dst" with "wb" empties it before each run.
    for (bool all : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (all ? " CopyAll" : " CopyFrom"));
      ErrorCodeStack::Clear();
      FaultyFileSystem fs;
      ScopedFileSystem scope(fs);
      Win32File source;
      Win32File target;
      ASSERT_TRUE(source.Open(dir.Path("src"), "rb", 0));
      ASSERT_TRUE(target.Open(dir.Path("dst"), "wb", 0));
      // Added once both files are open, so the rule and the budget meet only the copy.
      fs.AddRule(c.rule);
      if (c.budget != 0)
        fs.SetWriteBudget(c.budget);
      uint64_t total = 0;
      // Unlike a single write, which may succeed with a short count, a copy that cannot write a
      // block in full returns false and reports a full disk.
      EXPECT_FALSE(all ? target.CopyAll(source, &total) : target.CopyFrom(source, 10000, &total));
      EXPECT_LE(total, c.totalAtMost);
      EXPECT_EQ(ErrorCodeStack::Last(), c.lastCode);
    }
  }
}

// The result pointers passed are valid, so the refusals come from the file not being open and not
// from a null argument.
TEST(Win32File, ClosedFilesAnswerFalse) {
  Win32File file;
  char c;
  uint64_t done = 0;
  int64_t position = 0;
  uint64_t size = 0;
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.Read(&c, 1, &done));
  EXPECT_FALSE(file.Write(&c, 1, &done));
  EXPECT_FALSE(file.Seek(0, 0, &position));
  EXPECT_FALSE(file.Tell(&position));
  EXPECT_FALSE(file.GetSize(&size));
  EXPECT_FALSE(file.Flush());
}

}  // namespace
}  // namespace orvyn::foundation::testing
