/*
 * Checks how archive paths are built, searched for and parsed, what the data file commands write,
 * and the local date and time helpers. The path tests create small files in a temporary folder and
 * look at which candidate is chosen. The command tests share a fixture that holds one open data
 * file: each builds a command, runs it on that file and compares the whole content on disk with
 * bytes put together by hand. Offsets and counts in commands are in blocks of 128 bytes.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/files/win32_file.h"
#include "patch/engine/arcpack_data_file.h"
#include "patch/engine/arcpack_paths.h"
#include "patch/engine/engine_codes.h"
#include "patch/engine/tests/engine_test_support.h"

namespace orvyn::patch {
namespace {

using foundation::Utf8String;
using foundation::Win32File;
using testing::Bytes;
using testing::FromHex;
using testing::ReadBytes;
using testing::TempDir;

TEST(ArcPackPaths, DataFilePathsByFolderWordAndOption) {
  struct Case {
    const char* folder;
    uint16_t category, sub;
    uint32_t number;
    int option;
    const char* expected;
  };
  // A sub of 0 gives the folder "orvyn"; otherwise the folder is "ex" and the high byte in
  // decimal, so 0x1f02 gives "ex31" and 0x0001 gives "ex0". Category and sub are padded hex, the
  // number is decimal, and option 1 adds ".d". An ending slash in the folder is not doubled.
  const Case cases[] = {
      {"/g", 0x0a, 0x0100, 1, 0, "/g/arcpack/ex1/0a0100.win32.dat1"},
      {"/g/", 0x0a, 0x0000, 0, 0, "/g/arcpack/orvyn/0a0000.win32.dat0"},
      {"/g", 0x1, 0x0001, 12, 1, "/g/arcpack/ex0/010001.win32.d.dat12"},
      {"/g", 0xff, 0x1f02, 3, 0, "/g/arcpack/ex31/ff1f02.win32.dat3"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(
        ArcPackPaths::MakeDataFilePath(c.folder, c.category, c.sub, c.number, "win32", c.option)
            .CStr(),
        c.expected);
  }
}

TEST(ArcPackPaths, FindsTheFirstSuffixCandidate) {
  TempDir dir;
  testing::WriteText(dir.Native("arcpack/ex1/0a0100.chs.win32.dat0"), "x");
  Utf8String word("none");
  Utf8String found = ArcPackPaths::FindDataFile(dir.Path(""), 0x0a, 0x0100, 4, &word, false);
  // Only dat0 exists, yet the path for number 4 is returned: the suffix is settled by a file other
  // than the one asked for.
  EXPECT_EQ(std::string(found.CStr()), dir.Native("arcpack/ex1/0a0100.chs.win32.dat4"));
  EXPECT_STREQ(word.CStr(), "win32");

  // Better candidates are added step by step: "win32.d" goes before "chs.win32" and "ps3", and
  // plain "win32" before them all.
  testing::WriteText(dir.Native("arcpack/ex1/0a0100.win32.d.dat0"), "x");
  testing::WriteText(dir.Native("arcpack/ex1/0a0100.ps3.dat0"), "x");
  found = ArcPackPaths::FindDataFile(dir.Path(""), 0x0a, 0x0100, 0, &word, false);
  EXPECT_EQ(std::string(found.CStr()), dir.Native("arcpack/ex1/0a0100.win32.d.dat0"));
  testing::WriteText(dir.Native("arcpack/ex1/0a0100.win32.dat0"), "x");
  found = ArcPackPaths::FindDataFile(dir.Path(""), 0x0a, 0x0100, 0, &word, false);
  EXPECT_EQ(std::string(found.CStr()), dir.Native("arcpack/ex1/0a0100.win32.dat0"));

  // No index or database file was written here; the data files alone are enough for both paths to
  // be found.
  EXPECT_EQ(std::string(ArcPackPaths::FindIndexFile(dir.Path(""), 0x0a, 0x0100).CStr()),
            dir.Native("arcpack/ex1/0a0100.win32.index"));
  EXPECT_EQ(std::string(ArcPackPaths::FindDatabaseFile(dir.Path(""), 0x0a, 0x0100).CStr()),
            dir.Native("arcpack/ex1/_0a0100.win32.ardb"));
  // A miss returns an empty path and must not touch the caller's word.
  Utf8String untouched("kept");
  EXPECT_TRUE(ArcPackPaths::FindDataFile(dir.Path(""), 0x0b, 0, 0, &untouched, false).IsEmpty());
  EXPECT_STREQ(untouched.CStr(), "kept");
  EXPECT_TRUE(ArcPackPaths::FindIndexFile(dir.Path(""), 0x0b, 0).IsEmpty());
}

TEST(ArcPackPaths, ParsesFileNames) {
  struct Case {
    const char* path;
    bool ok;
    uint16_t category;
    uint32_t value;
  };
  // The name must have exactly six hex digits before the first dot or the end, after an optional
  // folder and underscore. The first two are the category: 0a0100 gives 0x0a. Seven digits or a
  // "g" are refused.
  const Case cases[] = {
      {"/x/_0a0100.win32.ardb", true, 0x0a, 0x0a0100},
      {"0a0100", true, 0x0a, 0x0a0100},
      {"abc.dat", false, 0, 0},
      {"0a01000.win32", false, 0, 0},
      {"0g0100.win32", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    uint16_t category = 0;
    uint32_t value = 0;
    EXPECT_EQ(ArcPackPaths::ParseFileName(c.path, &category, &value), c.ok);
    if (c.ok) {
      EXPECT_EQ(category, c.category);
      EXPECT_EQ(value, c.value);
    }
  }
  int index = 5;
  EXPECT_TRUE(ArcPackPaths::PlatformOfName("a/0a0000.ps4.dat0", &index));
  EXPECT_EQ(index, 2);
  // A name without a platform word also resets the index, here from 2 to -1, so an old value
  // cannot pass for a find.
  EXPECT_FALSE(ArcPackPaths::PlatformOfName("a/0a0000.dat0", &index));
  EXPECT_EQ(index, -1);
  EXPECT_EQ(ArcPackPaths::ParseHex("Ff"), 255);
  EXPECT_EQ(ArcPackPaths::ParseHex("fz"), -1);
}

// The folder is declared before the file, so it is destroyed after it.
struct DataFileFixture : ::testing::Test {
  DataFileFixture() { EXPECT_TRUE(file.Open(dir.Path("d.dat0"), "w+b", 0)); }
  ArpkCommand Command(char letter, uint32_t offset, uint32_t count, uint32_t clear = 0) {
    ArpkCommand c;
    c.letter = letter;
    c.blockOffset = offset;
    c.blockCount = count;
    c.clearCount = clear;
    return c;
  }
  // Reads through the path and not through the open handle, so buffered writes must be flushed
  // first.
  Bytes Content() {
    file.Flush();
    return ReadBytes(dir.Native("d.dat0"));
  }
  TempDir dir;
  Win32File file;
};

TEST_F(DataFileFixture, AddWritesBlocksThenZeroFill) {
  ArpkCommand add = Command('A', 1, 1, 2);
  add.data.reset(new uint8_t[128]);
  std::fill(add.data.get(), add.data.get() + 128, 0xab);
  add.dataLength = 128;
  ASSERT_EQ(AddDataBlocks(&file, add), 0);
  // The file was empty and the command starts at block 1, so the first 128 bytes are a gap that
  // reads as zeros. The two clear blocks follow the data as 256 zeros.
  Bytes expected(128, 0);
  expected.insert(expected.end(), 128, 0xab);
  expected.insert(expected.end(), 256, 0);
  EXPECT_EQ(Content(), expected);

  add.dataLength = 127;  // shorter than its blocks
  EXPECT_EQ(AddDataBlocks(&file, add), ERR_ARC_BAD_COMMAND);
  Win32File closed;
  EXPECT_EQ(AddDataBlocks(&closed, add), ERR_ARC_ADD_NOT_OPEN);
}

TEST_F(DataFileFixture, ClearWritesOneEmptyHeaderAndCountsTheBytes) {
  Bytes junk(512, 0xee);
  uint64_t done = 0;
  ASSERT_TRUE(file.WriteAt(junk.data(), 512, &done, 0));
  uint64_t cleared = 0;
  ClearRecord record{0, &cleared};
  ASSERT_EQ(ClearDataBlocks(&file, Command('D', 1, 2), 0, &record), 0);
  EXPECT_EQ(cleared, 256u);
  Bytes expected(128, 0xee);
  // The fourth field is the block count less one, 1 for two blocks. The run gets a single header,
  // not one for each block, and the rest of its 256 bytes is zero.
  Bytes header = FromHex("80000000 00000000 00000000 01000000 00000000");
  expected.insert(expected.end(), header.begin(), header.end());
  expected.insert(expected.end(), 256 - 20, 0);
  expected.insert(expected.end(), 128, 0xee);
  EXPECT_EQ(Content(), expected);

  // For platform 1 the header fields are big-endian. The null record shows that counting the bytes
  // is optional.
  ASSERT_EQ(ClearDataBlocks(&file, Command('D', 0, 1), 1, nullptr), 0);
  Bytes one = Content();
  EXPECT_EQ(Bytes(one.begin(), one.begin() + 20),
            FromHex("00000080 00000000 00000000 00000000 00000000"));
  EXPECT_EQ(Bytes(one.begin() + 20, one.begin() + 128), Bytes(108, 0));
  EXPECT_EQ(ClearDataBlocks(&file, Command('D', 0, 0), 0, nullptr), ERR_ARC_BAD_COMMAND);
}

TEST_F(DataFileFixture, ExpandGrowsToTheRunEndWithItsHeader) {
  Bytes start(256, 0x11);
  uint64_t done = 0;
  ASSERT_TRUE(file.WriteAt(start.data(), 256, &done, 0));
  // Blocks 2 to 4 start right at the file's end, 256, so the file grows by 3 * 128 = 384 bytes to
  // 640, and the old content stays.
  ASSERT_EQ(ExpandDataBlocks(&file, Command('E', 2, 3), 0), 0);
  Bytes expected = start;
  Bytes header = FromHex("80000000 00000000 00000000 02000000 00000000");
  expected.insert(expected.end(), header.begin(), header.end());
  expected.resize(256 + 384, 0);
  EXPECT_EQ(Content(), expected);
  EXPECT_EQ(ExpandDataBlocks(&file, Command('E', 2, 0), 0), ERR_ARC_BAD_COMMAND);
}

TEST_F(DataFileFixture, HeaderCommandsByKind) {
  struct Case {
    char fileKind, headerKind;
    uint32_t size;
    int expected;
    uint64_t offset;
  };
  // Header kind 'V' goes to offset 0 and 'D' to 1024. File kind 'I' is accepted but writes
  // nothing. UINT64_MAX marks the cases that must leave the file as it was.
  const Case cases[] = {{'D', 'V', 1040, 0, 0},
                        {'D', 'D', 1040, 0, 1024},
                        {'I', 'V', 1040, 0, UINT64_MAX},
                        {'D', 'V', 1041, ERR_ARC_HEADER_SIZE, UINT64_MAX},
                        {'D', 'Q', 1040, ERR_ARC_HEADER_KIND, UINT64_MAX}};
  // Each case writes a different byte, so bytes left by an earlier case cannot pass for this one's
  // write, and a write that should not happen shows up.
  uint8_t fill = 1;
  for (const Case& c : cases) {
    ArpkCommand h;
    h.letter = 'H';
    h.stored[0] = static_cast<uint8_t>(c.fileKind);
    h.stored[1] = static_cast<uint8_t>(c.headerKind);
    h.size = c.size;
    h.dataLength = 1024;
    h.data.reset(new uint8_t[1024]);
    std::fill(h.data.get(), h.data.get() + 1024, fill);
    Bytes before = Content();
    EXPECT_EQ(WriteDataFileHeader(&file, h), c.expected);
    Bytes after = Content();
    if (c.offset == UINT64_MAX) {
      EXPECT_EQ(after, before);
    } else {
      ASSERT_GE(after.size(), c.offset + 1024);
      EXPECT_EQ(Bytes(after.begin() + c.offset, after.begin() + c.offset + 1024),
                Bytes(1024, fill));
    }
    ++fill;
  }
}

}  // namespace
}  // namespace orvyn::patch

namespace orvyn::patch {
namespace {

// The date text is the number's eight digits, year first, which is why atoi can compare them. The
// time text also has eight characters, and the last two are always zeros.
TEST(LocalDate, NumbersAndTextsAgree) {
  char date[32];
  char time[32];
  int dateNumber = LocalDateNumber();
  ASSERT_EQ(FormatLocalDate(date, sizeof date), 8);
  int dateAfter = LocalDateNumber();
  ASSERT_EQ(FormatLocalTime(time, sizeof time), 8);
  EXPECT_EQ(time[6], '0');
  EXPECT_EQ(time[7], '0');
  // Around midnight the calls may see two days; the text is one of them.
  EXPECT_TRUE(std::atoi(date) == dateNumber || std::atoi(date) == dateAfter) << date;
  EXPECT_GE(dateNumber, 20000101);
  EXPECT_LT(LocalTimeNumber(), 24000000);
}

}  // namespace
}  // namespace orvyn::patch
