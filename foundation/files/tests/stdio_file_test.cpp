/*
 * Exercises the stream-based file class on real files in a temporary folder, and on a
 * fault-injecting file system where an error has to come at a chosen moment. Results are checked
 * in two places: the return value, and the error stack, where the cause comes first and the code
 * of the reporting layer last. Tests that compare the whole stack therefore clear it or fill it
 * with a known code beforehand. The cases run from streams that were not opened, through modes,
 * printing and large sizes, to retries and copies.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

#include "foundation/files/file_errors.h"
#include "foundation/files/stdio_file.h"
#include "foundation/files/tests/test_support.h"

namespace orvyn::foundation::testing {
namespace {

TEST(StdioFile, OperationsWithoutAStreamReport10709) {
  StdioFile file;
  StdioFile other;
  char buffer[4];
  struct Case {
    const char* name;
    bool (*call)(StdioFile&, StdioFile&, char*);
  } cases[] = {
      {"read", [](StdioFile& f, StdioFile&, char* b) { return f.Read(b, 4) == 0; }},
      {"write", [](StdioFile& f, StdioFile&, char* b) { return f.Write(b, 4) == 0; }},
      {"copy", [](StdioFile& f, StdioFile& o, char*) { return !f.CopyTo(o); }},
      {"copy to path", [](StdioFile& f, StdioFile&, char*) { return !f.CopyToPath("/nowhere/x"); }},
  };
  for (const auto& c : cases) {
    // The 1 stands for an older error. The exact comparison below shows that the failing call
    // replaced it and did not add to it.
    ErrorCodeStack::ClearAndPush(1);
    EXPECT_TRUE(c.call(file, other, buffer)) << c.name;
    EXPECT_EQ(Codes(), (ErrorCodeList{ERR_FILE_NOT_OPEN})) << c.name;
  }
}

// The file is open here, yet a length of zero and a null buffer are both answered with the code
// for a file that is not open.
TEST(StdioFile, WritingNothingReports10709) {
  ErrorCodeStack::Clear();
  TempDir dir;
  StdioFile file;
  ASSERT_TRUE(file.Open(dir.Path("f"), "wb", 0));
  EXPECT_EQ(file.Write("x", 0), 0u);
  EXPECT_EQ(Codes(), (ErrorCodeList{ERR_FILE_NOT_OPEN}));
  EXPECT_EQ(file.Write(nullptr, 3), 0u);
  EXPECT_EQ(Codes(), (ErrorCodeList{ERR_FILE_NOT_OPEN}));
}

// Opening the same object again does not start afresh: the flags and size of the first open, 5 for
// "hello", are still there after "g" is opened for writing. Callers that need exact flags take a
// new object, as the appender does.
TEST(StdioFile, ModesFollowTheRuntimeAndFlagsOnlyEverGetSet) {
  ErrorCodeStack::Clear();
  TempDir dir;
  WriteText(dir.Native("f"), "hello");
  StdioFile file;
  ASSERT_TRUE(file.Open(dir.Path("f"), "rt", 0));
  EXPECT_TRUE(file.IsReadMode());
  EXPECT_TRUE(file.IsTextMode());
  EXPECT_EQ(file.GetSize(), 5);
  char buffer[8] = {};
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 5u);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  // A later open for writing keeps both flags and the recorded size.
  ASSERT_TRUE(file.Open(dir.Path("g"), "wb", 0));
  EXPECT_TRUE(file.IsReadMode());
  EXPECT_TRUE(file.IsTextMode());
  EXPECT_EQ(file.GetSize(), 5);
  file.Close();

  StdioFile appender;
  ASSERT_TRUE(appender.Open(dir.Path("f"), "ab", 0));
  EXPECT_EQ(appender.Write(" world", 6), 6u);
  appender.Close();
  EXPECT_EQ(ReadText(dir.Native("f")), "hello world");

  StdioFile bad;
  // An unknown mode gives EINVAL although the file exists; the missing file below gives ENOENT.
  // Each failure leaves just its own pair of codes.
  EXPECT_FALSE(bad.Open(dir.Path("f"), "x", 0));
  EXPECT_EQ(Codes(), (ErrorCodeList{EINVAL, ERR_CRT_ERRNO}));
  EXPECT_FALSE(bad.Open(dir.Path("missing"), "rb", 0));
  EXPECT_EQ(Codes(), (ErrorCodeList{ENOENT, ERR_CRT_ERRNO}));
}

TEST(StdioFile, PrintWritesOnlyOnTextStreamsAndKeepsPercentSigns) {
  TempDir dir;
  StdioFile binary;
  ASSERT_TRUE(binary.Open(dir.Path("b"), "wb", 0));
  // Cleared after the open, so that the empty stack below speaks for Print alone: on a binary
  // stream it returns false without reporting a reason.
  ErrorCodeStack::Clear();
  EXPECT_FALSE(binary.Print("%d", 5));
  EXPECT_TRUE(ErrorCodeStack::IsEmpty());
  binary.Close();
  EXPECT_EQ(ReadText(dir.Native("b")), "");

  StdioFile text;
  ASSERT_TRUE(text.Open(dir.Path("t"), "wt", 0));
  // The '%' arrives inside an argument, so the finished text must be written as it is; formatting
  // it a second time would spoil "100%=7".
  EXPECT_TRUE(text.Print("%s=%d", "100%", 7));
  EXPECT_TRUE(text.Print("%s", std::string(9000, 'x').c_str()));  // cut at 8,191 bytes
  text.Close();
  EXPECT_EQ(ReadText(dir.Native("t")), "100%=7" + std::string(8191, 'x'));
}

TEST(StdioFile, SizesPast4GiBAreRecorded) {
  TempDir dir;
  {
    // SetSize gives the file its length without writing 5 GiB of data. The handle lives in its own
    // block so that it is closed before the file is opened again.
    std::unique_ptr<platform::fs::FileHandle> big;
    ASSERT_EQ(platform::fs::RealFileSystem().Open(dir.Native("big"), platform::fs::Access::Write,
                                                  platform::fs::Disposition::CreateAlways, big),
              0);
    ASSERT_EQ(big->SetSize((5ll << 30) + 3), 0);
  }
  StdioFile file;
  ASSERT_TRUE(file.Open(dir.Path("big"), "rb", 0));
  // 5 GiB + 3 is 5,368,709,123, which does not fit in 32 bits; a size cut to them would read
  // 1,073,741,827.
  EXPECT_EQ(file.GetSize(), (5ll << 30) + 3);
}

TEST(StdioFile, OpenRetriesWaitForAFileHeldElsewhere) {
  TempDir dir;
  WriteText(dir.Native("f"), "x");
  FaultyFileSystem fs;
  ScopedFileSystem scope(fs);
  // The first two opens find the file busy and the third gets it: two waits of 100 ms, with one of
  // the three retries left over.
  fs.AddRule(FaultRule::Fail(FsOp::Open, EBUSY, "/f", 2));
  StdioFile file;
  EXPECT_TRUE(file.Open(dir.Path("f"), "rb", 3));
  EXPECT_EQ(fs.Sleeps(), (std::vector<uint32_t>{100, 100}));
}

TEST(StdioFile, CopyToFailsOnAReadErrorOrAShortWrite) {
  ErrorCodeStack::Clear();
  TempDir dir;
  WriteText(dir.Native("src"), std::string(20000, 's'));
  struct Case {
    const char* name;
    // The last two arguments in the rows let one call through and then fail one, so the error
    // strikes in the middle of the copy, after data has moved.
    FaultRule rule;
    int lastCode;
  } cases[] = {
      {"read error", FaultRule::Fail(FsOp::Read, EIO, "src", 1, 1), ERR_CRT_ERRNO},
      {"full disk", FaultRule::Fail(FsOp::Write, ENOSPC, "dst", 1, 1), ERR_DISK_FULL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorCodeStack::Clear();
    FaultyFileSystem fs;
    ScopedFileSystem scope(fs);
    fs.AddRule(c.rule);
    StdioFile source;
    StdioFile target;
    ASSERT_TRUE(source.Open(dir.Path("src"), "rb", 0));
    ASSERT_TRUE(target.Open(dir.Path("dst"), "wb", 0));
    EXPECT_FALSE(source.CopyTo(target));
    EXPECT_EQ(ErrorCodeStack::Last(), c.lastCode);
  }
  StdioFile source;
  StdioFile closed;
  ASSERT_TRUE(source.Open(dir.Path("src"), "rb", 0));
  // The source is open and readable; the target without a stream is what makes the copy fail, and
  // its code is the only one listed.
  EXPECT_FALSE(source.CopyTo(closed));
  EXPECT_EQ(Codes(), (ErrorCodeList{ERR_FILE_NOT_OPEN}));
}

TEST(StdioFile, CopyToPathReplacesTheTargetWholeOrNotAtAll) {
  ErrorCodeStack::Clear();
  TempDir dir;
  WriteText(dir.Native("src"), std::string(20000, 'n'));
  WriteText(dir.Native("out/target"), "previous");
  {
    FaultyFileSystem fs;
    ScopedFileSystem scope(fs);
    // Half of the 20,000 bytes fit, so the disk fills while the copy is under way.
    fs.SetWriteBudget(10000);
    StdioFile source;
    ASSERT_TRUE(source.Open(dir.Path("src"), "rb", 0));
    EXPECT_FALSE(source.CopyToPath(dir.Path("out/target")));
    EXPECT_EQ(ErrorCodeStack::Last(), ERR_DISK_FULL);
  }
  EXPECT_EQ(ReadText(dir.Native("out/target")), "previous");
  // The folder still holds one name: the failed copy left no partial file beside the target, and
  // the target kept its old text.
  EXPECT_EQ(NamesIn(dir.Native("out")), (std::vector<std::string>{"target"}));

  // The block above has ended and taken the write budget with it, so the same copy now runs to its
  // end.
  StdioFile source;
  ASSERT_TRUE(source.Open(dir.Path("src"), "rb", 0));
  EXPECT_TRUE(source.CopyToPath(dir.Path("out/target")));
  EXPECT_EQ(ReadText(dir.Native("out/target")), std::string(20000, 'n'));
  EXPECT_EQ(NamesIn(dir.Native("out")), (std::vector<std::string>{"target"}));
}

}  // namespace
}  // namespace orvyn::foundation::testing
