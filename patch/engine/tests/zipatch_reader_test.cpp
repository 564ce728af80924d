/*
 * Builds small patch files in memory, walks them with a ZiPatchReader and checks what the reader
 * reports, returns and leaves on disk. Bytes come from a ZiPatchBuilder, are sometimes damaged at
 * a computed offset, and are written to a temporary folder before Parse runs on them. A recorder
 * bound to the reader's slots turns the walk into lines of text, so order can be compared as well
 * as content. Failures are read from the error code stack, which outlives a reader, so tests that
 * expect codes clear it when they finish.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "patch/engine/engine_codes.h"
#include "patch/engine/tests/engine_test_support.h"
#include "patch/engine/zipatch_reader.h"

namespace orvyn::patch {
namespace {

namespace ecs = foundation::ErrorCodeStack;
using foundation::Utf8String;
using testing::Bytes;
using testing::TempDir;
using tools::ZiPatchBuilder;

// Records every slot call as a line of text.
struct RecordingConsumer {
  // Binds the slots to lambdas that hold a pointer to this recorder. The recorder must therefore
  // stay at the same address while Parse runs, and Parse must not be called once the recorder is
  // gone. A test that wants its own slot assigns it after this constructor, which would otherwise
  // overwrite it.
  explicit RecordingConsumer(ZiPatchReader& reader) {
    reader.OnFhdr = [this](const Utf8String&, const ZiPatchHeader& h, CancelRecord*) {
      Log("FHDR v" + std::to_string(h.Version()) + " items " + std::to_string(h.ItemCount()) +
          " repo " + std::to_string(h.RepositoryId()));
      return 0;
    };
    reader.OnApfs = [this](uint64_t a, uint64_t b, CancelRecord*) {
      Log("APFS " + std::to_string(a) + " " + std::to_string(b));
      return 0;
    };
    reader.OnAplyOption1 = [this](bool v, CancelRecord*) {
      Log(std::string("APLY1 ") + (v ? "1" : "0"));
      return 0;
    };
    reader.OnAplyOption2 = [this](bool v, CancelRecord*) {
      Log(std::string("APLY2 ") + (v ? "1" : "0"));
      return 0;
    };
    reader.OnAplyDone = [this](CancelRecord*) {
      Log("APLY done");
      return 0;
    };
    reader.OnAdir = [this](const Utf8String& p, CancelRecord*) {
      Log(std::string("ADIR ") + p.CStr());
      return 0;
    };
    reader.OnDeld = [this](const Utf8String& p, CancelRecord*) {
      Log(std::string("DELD ") + p.CStr());
      return 0;
    };
    // One handler serves all the command slots, since the letter in the command says which fields
    // matter. The command arrives as a reference to its owning pointer; the handler only reads it
    // and leaves the ownership where it was.
    auto command = [this](std::unique_ptr<ArpkCommand>& c, ClearRecord* record) {
      std::string line = std::string("ARPK ") + c->letter;
      switch (c->letter) {
        case 'A':
        case 'D':
        case 'E':
          line += " " + std::to_string(c->categoryId) + "/" + std::to_string(c->subId) + "/" +
                  std::to_string(c->fileNumber) + " @" + std::to_string(c->blockOffset) + " x" +
                  std::to_string(c->blockCount) + " data " + std::to_string(c->dataLength);
          // Shows whether the reader supplied a clear record with a data command, so a test can
          // tell a null one from a real one.
          line += record != nullptr ? " record" : "";
          break;
        case 'F':
          // Data() is printed as text up to its first zero byte, which for a file command shows
          // the path.
          line += std::string(" ") + c->Operation() + " " +
                  reinterpret_cast<const char*>(c->Data()) + " @" + std::to_string(c->fileOffset);
          break;
        case 'T':
          line += " platform " + std::to_string(c->platformId) + " extra " +
                  std::to_string(c->extraProgressTotal);
          break;
        case 'H':
          line += std::string(" ") + c->FileKind() + c->HeaderKind() + " data " +
                  std::to_string(c->dataLength);
          break;
        default:
          break;
      }
      Log(line);
      return 0;
    };
    // Each slot gets its own copy of the handler, but all the copies point to this recorder and so
    // write to the same log.
    reader.OnCommandA = reader.OnCommandD = reader.OnCommandE = reader.OnCommandF = command;
    reader.OnCommandH = reader.OnCommandT = reader.OnCommandI = reader.OnCommandX = command;
    // Progress is counted and not logged, so two walks that report progress at different moments
    // still have equal logs. A return of 1 asks the reader to stop. With stopAfter 3, calls one to
    // three return 0 and the fourth returns 1.
    reader.OnProgress = [this](const ProgressPair& p) {
      lastProgress = p;
      ++progressCalls;
      return stopAfter >= 0 && progressCalls > stopAfter ? 1 : 0;
    };
    reader.OnBegin = [this](int) {
      Log("begin");
      return 0;
    };
    reader.OnEnd = [this](int) {
      Log("end");
      return 0;
    };
  }
  void Log(const std::string& line) { log.push_back(line); }
  std::vector<std::string> log;
  // The pair from the latest progress call, including one that asked for a stop.
  ProgressPair lastProgress;
  int progressCalls = 0;
  // How many progress calls are let through before a stop is asked for. Zero stops at the first
  // call; a negative value lets the walk run to its end.
  int stopAfter = -1;
};

// A patch with a run of header chunks followed by a mixed body. Two of its APLY chunks leave no
// line in the log: the one with option 3, and the one that comes late, between the file command
// and the DELD. Tests depend on its exact contents, so a change here also changes the expected log
// and the progress totals.
ZiPatchBuilder SmallPatch() {
  ZiPatchBuilder b;
  b.Header(3, 7, 0x1234)
      .Apfs(5, 6)
      .Aply(1, 1)
      .Aply(3, 9)
      .Aply(2, 0)
      .Target(0, 1000)
      .Adir("sub/dir")
      .AddData(0x0a, 0x0100, 1, 16, Bytes(256, 0x5a), 2)
      .FileAdd("a.txt", 0, Bytes{'h', 'i'})
      .Aply(1, 0)
      .Deld("sub/dir")
      .Eof();
  return b;
}

TEST(ZiPatchReader, WalksEveryChunkToItsSlotWithHeadersTwice) {
  TempDir dir;
  ASSERT_TRUE(SmallPatch().WriteTo(dir.Native("p.patch")));
  ZiPatchReader reader;
  RecordingConsumer consumer(reader);
  ASSERT_TRUE(reader.Parse(dir.Path("p.patch"), nullptr));
  // The lines of one pass over the header chunks. The repository is written as 0x1234 and logged
  // in decimal as 4660; "APLY done" comes once per pass, after the last of the options and before
  // the first body chunk.
  const std::vector<std::string> header = {"FHDR v3 items 7 repo 4660", "APFS 5 6", "APLY1 1",
                                           "APLY2 0", "APLY done"};
  std::vector<std::string> expected = {"begin"};
  // The header lines are expected twice in a row, since the reader passes over the header once for
  // its check and again for the walk. The body chunks the check looks at are not handed to slots,
  // so the body lines follow only once.
  expected.insert(expected.end(), header.begin(), header.end());
  expected.insert(expected.end(), header.begin(), header.end());
  std::vector<std::string> body = {"ARPK T platform 0 extra 1000",
                                   "ADIR sub/dir",
                                   "ARPK A 10/256/1 @16 x2 data 256 record",
                                   "ARPK F A a.txt @0",
                                   "DELD sub/dir",
                                   "end"};
  expected.insert(expected.end(), body.begin(), body.end());
  EXPECT_EQ(consumer.log, expected);
  EXPECT_TRUE(ecs::IsEmpty());
  uint64_t size = SmallPatch().Build().size();
  // Reading the header twice must not count twice: done ends at exactly the file's size. The total
  // is larger by the 1000 that the target command announces as extra, which this recorder never
  // reports as done.
  EXPECT_EQ(consumer.lastProgress.done, size);
  EXPECT_EQ(consumer.lastProgress.total, size + 1000);
}

TEST(ZiPatchReader, ReadsTheSameWithoutAReadAheadBuffer) {
  TempDir dir;
  ASSERT_TRUE(SmallPatch().WriteTo(dir.Native("p.patch")));
  ZiPatchReader windowed;
  RecordingConsumer a(windowed);
  // Zero turns the read-ahead buffer off. The slots must see the same calls in the same order
  // either way.
  ZiPatchReader direct(0);
  RecordingConsumer b(direct);
  ASSERT_TRUE(windowed.Parse(dir.Path("p.patch"), nullptr));
  ASSERT_TRUE(direct.Parse(dir.Path("p.patch"), nullptr));
  EXPECT_EQ(a.log, b.log);
}

// A patch mutated at a place given as an offset from the start of a chunk (by index), or
// rebuilt from a changed chunk list.
struct MalformedCase {
  const char* name;
  std::function<Bytes()> make;
  std::vector<int> codes;  // the stack after Parse, oldest first (empty: not checked)
  // Zero means the newest code is not compared; the stack must still hold something.
  int newest;              // the newest code
  // Applies to the patch and to the .info file beside it, which share one fate.
  bool patchDeleted;
};

// Finds where a chunk starts. The file opens with 12 bytes of magic, and each chunk adds 12 bytes
// to its payload: size, tag and CRC, four each. Index 0 is the FHDR, so the first body chunk is
// index 1. From a chunk's start, +8 reaches the payload, and in an ADIR +8+4 passes the path
// length and reaches the first byte of the path.
size_t ChunkOffset(const ZiPatchBuilder& b, size_t index) {
  size_t offset = 12;
  // Chunks() is called on a copy because the parameter is const.
  ZiPatchBuilder copy = b;
  for (size_t i = 0; i < index; ++i)
    offset += copy.Chunks()[i].payload.size() + 12;
  return offset;
}

// Makes a patch of an FHDR, whatever the callback adds, and an EOF_ unless it is turned off. With
// a valid frame around it, the added chunk is the only thing that can make the reader refuse the
// file.
Bytes Minimal(const std::function<void(ZiPatchBuilder&)>& body, bool eof = true) {
  ZiPatchBuilder b;
  b.Header(3, 0, 0);
  body(b);
  if (eof)
    b.Eof();
  return b.Build();
}

// Each row damages one thing, so the expected codes point to one check in the reader. The last
// value separates files that are thrown away from those that are refused but kept.
std::vector<MalformedCase> MalformedCases() {
  std::vector<MalformedCase> cases;
  cases.push_back({"wrong magic",
                   [] {
                     Bytes b = Minimal([](ZiPatchBuilder&) {});
                     b[1] = 'X';
                     return b;
                   },
                   {ERR_ZIP_MAGIC_WRONG},
                   ERR_ZIP_MAGIC_WRONG,
                   true});
  cases.push_back({"crc mismatch in the body",
                   [] {
                     ZiPatchBuilder b;
                     b.Header(3, 0, 0).Adir("x").Eof();
                     Bytes bytes = b.Build();
                     bytes[ChunkOffset(b, 1) + 8 + 4] ^= 1;  // a byte of the path
                     return bytes;
                   },
                   {ERR_ZIP_CRC_MISMATCH, ERR_ZIP_CRC_CHECK},
                   ERR_ZIP_CRC_CHECK,
                   true});
  cases.push_back({"header payload of 245 bytes",
                   [] {
                     ZiPatchBuilder b;
                     b.Raw("FHDR", Bytes(245, 0)).Eof();
                     return b.Build();
                   },
                   {ERR_ZIP_FHDR_TOO_LARGE},
                   ERR_ZIP_FHDR_TOO_LARGE,
                   false});
  for (int version : {0, 4}) {
    cases.push_back({"header version out of range",
                     [version] {
                       ZiPatchBuilder b;
                       b.Header(version, 0, 0).Eof();
                       return b.Build();
                     },
                     {ERR_ZIP_BAD_VERSION},
                     ERR_ZIP_BAD_VERSION,
                     false});
  }
  cases.push_back({"EOF_ followed by more bytes",
                   [] {
                     Bytes b = Minimal([](ZiPatchBuilder&) {});
                     b.push_back(0);
                     return b;
                   },
                   {},
                   ERR_ZIP_EOF_NOT_AT_END,
                   true});
  cases.push_back({"file ending in part of a chunk head, without EOF_",
                   [] {
                     Bytes b = Minimal([](ZiPatchBuilder& b) { b.Adir("x"); }, false);
                     // Two bytes are too few for the four of a chunk size, so the read stops
                     // inside the size field.
                     b.insert(b.end(), {0, 0});
                     return b;
                   },
                   {ERR_ZIP_SHORT_READ, ERR_ZIP_SIZE_UNREADABLE, ERR_ZIP_CHUNK_HEADER},
                   ERR_ZIP_CHUNK_HEADER,
                   true});
  cases.push_back({"file cut inside a chunk that the check looks at",
                   [] {
                     Bytes b = Minimal([](ZiPatchBuilder& b) { b.Adir("folder"); });
                     // The EOF_ chunk takes 16 bytes, a payload of 4 plus 12. Removing 20
                     // therefore also takes the four CRC bytes of the ADIR, which is the first
                     // body chunk and so within reach of the check before the walk.
                     b.erase(b.end() - 20, b.end());
                     return b;
                   },
                   {ERR_ZIP_SHORT_READ, ERR_ZIP_SIZE_UNREADABLE, ERR_ZIP_CHUNK_HEADER},
                   ERR_ZIP_CHUNK_HEADER,
                   true});
  cases.push_back({"chunk size past the end of the file",
                   [] {
                     ZiPatchBuilder b;
                     b.Header(3, 0, 0).Adir("x").Eof();
                     Bytes bytes = b.Build();
                     size_t at = ChunkOffset(b, 1);
                     // Overwrites the first byte of the size field, so the chunk claims more bytes
                     // than the file has left. The row names no codes and only asks that Parse
                     // fails, leaves something on the stack and deletes the patch.
                     bytes[at] = 0x7f;
                     return bytes;
                   },
                   {},
                   0,
                   true});
  cases.push_back({"path length above the limit",
                   [] {
                     return Minimal([](ZiPatchBuilder& b) {
                       Bytes payload;
                       // One more than 3 MiB (3 * 1024 * 1024 = 3145728). The payload is only 12
                       // bytes, so the length also disagrees with the chunk size; the expected
                       // code shows that the limit is tested first.
                       tools::AppendBe32(payload, 3145729);
                       payload.resize(4 + 8, 0);
                       b.Raw("ADIR", payload);
                     });
                   },
                   {ERR_ZIP_PATH_TOO_LONG},
                   ERR_ZIP_PATH_TOO_LONG,
                   false});
  cases.push_back({"path chunk one byte larger than its path",
                   [] {
                     return Minimal([](ZiPatchBuilder& b) {
                       Bytes payload;
                       tools::AppendBe32(payload, 1);
                       payload.push_back('x');
                       // A path chunk holds a 4-byte length, the path and 8 more bytes, so a path
                       // of one byte needs 13. Nine trailing bytes make it 14.
                       payload.resize(payload.size() + 9, 0);
                       b.Raw("ADIR", payload);
                     });
                   },
                   {ERR_ZIP_PATH_SIZE_MISMATCH},
                   ERR_ZIP_PATH_SIZE_MISMATCH,
                   false});
  cases.push_back({"command smaller than its chunk",
                   [] {
                     return Minimal([](ZiPatchBuilder& b) {
                       b.DeleteData(1, 0, 0, 0, 1);
                       // Lengthens the chunk without touching the size stored inside the command,
                       // so the two differ by one.
                       b.Chunks().back().payload.push_back(0);
                     });
                   },
                   {ERR_ZIP_COMMAND_SIZE},
                   ERR_ZIP_COMMAND_SIZE,
                   false});
  cases.push_back({"command size below its header",
                   [] {
                     return Minimal([](ZiPatchBuilder& b) {
                       Bytes payload;
                       // The stored size of 12 agrees with the chunk's payload, so this row is
                       // refused for being too short for a command header and not for a mismatch.
                       tools::AppendBe32(payload, 12);
                       payload.push_back('A');
                       payload.resize(12, 0);
                       b.Raw("ARPK", payload);
                     });
                   },
                   {ERR_ZIP_COMMAND_SIZE},
                   ERR_ZIP_COMMAND_SIZE,
                   false});
  cases.push_back({"unknown command letter",
                   [] { return Minimal([](ZiPatchBuilder& b) { b.Command('Z', Bytes(8), {}); }); },
                   {ERR_ZIP_UNKNOWN_COMMAND},
                   ERR_ZIP_UNKNOWN_COMMAND,
                   false});
  cases.push_back({"tag without a handler",
                   [] { return Minimal([](ZiPatchBuilder& b) { b.Raw("XXXX", Bytes(4)); }); },
                   {ERR_ZIP_UNEXPECTED_TAG},
                   ERR_ZIP_UNEXPECTED_TAG,
                   false});
  cases.push_back({"ETRY chunk",
                   [] { return Minimal([](ZiPatchBuilder& b) { b.Raw("ETRY", Bytes(4)); }); },
                   {ERR_ZIP_BAD_BODY_CHUNK},
                   ERR_ZIP_BAD_BODY_CHUNK,
                   false});
  cases.push_back({"APFS of another size",
                   [] {
                     ZiPatchBuilder b;
                     b.Header(3, 0, 0).Raw("APFS", Bytes(28, 0)).Eof();
                     return b.Build();
                   },
                   {ERR_ZIP_PAYLOAD_READ},
                   ERR_ZIP_PAYLOAD_READ,
                   false});
  // An empty file is kept, unlike one whose magic is present but wrong.
  cases.push_back({"empty file",
                   [] { return Bytes(); },
                   {ERR_ZIP_MAGIC_UNREADABLE},
                   ERR_ZIP_MAGIC_UNREADABLE,
                   false});
  return cases;
}

// Runs each row in a folder of its own, with the patch inside the reader's download folder and a
// resume record next to it, so that both deletion and keeping can be observed.
TEST(ZiPatchReader, MalformedFilesFailWithTheirCodes) {
  for (const MalformedCase& c : MalformedCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.Native("downloads/p.patch");
    testing::WriteBytes(path, c.make());
    testing::WriteText(path + ".info", "resume");
    ZiPatchReader reader;
    reader.SetDownloadFolder(dir.Path("downloads"));
    RecordingConsumer consumer(reader);
    EXPECT_FALSE(reader.Parse(Utf8String(path.c_str()), nullptr));
    if (!c.codes.empty()) {
      foundation::ErrorCodeList codes;
      ecs::CopyToList(codes);
      // The whole stack is compared, so an extra or missing code on the way out fails the test
      // even when the newest code is right.
      EXPECT_EQ(std::vector<int>(codes.begin(), codes.end()), c.codes);
    }
    if (c.newest != 0) {
      EXPECT_EQ(ecs::Last(), c.newest);
    }
    EXPECT_FALSE(ecs::IsEmpty());
    EXPECT_EQ(!testing::Exists(path), c.patchDeleted);
    EXPECT_EQ(!testing::Exists(path + ".info"), c.patchDeleted);
    // The end slot is called on failure too, even when the magic could not be read, so a consumer
    // can rely on it for its cleanup.
    EXPECT_EQ(consumer.log.back(), "end");
    ecs::Clear();
  }
}

// The check before the walk looks at the first two body chunks only: a patch cut short further on
// passes it, and the walk, having handed on every whole chunk before the cut, refuses the cut one
// and throws the patch away with its resume record, wherever in the chunk the file ends.
TEST(ZiPatchReader, AFileCutInsideAChunkPastTheChecksReachFailsInTheWalkAndIsDeleted) {
  constexpr size_t kChunks = 8;
  constexpr size_t kCutChunk = 6;  // the seventh body chunk
  ZiPatchBuilder b;
  b.Header(3, 0, 0);
  for (size_t i = 0; i < kChunks; ++i)
    b.Adir("folder" + std::to_string(i));
  b.Eof();
  const Bytes whole = b.Build();
  // Adding 1 steps over the FHDR at index 0.
  const size_t chunk = ChunkOffset(b, 1 + kCutChunk);
  const size_t chunkSize = b.Chunks()[1 + kCutChunk].payload.size() + 12;
  const struct {
    const char* where;
    // The cut chunk holds "folder6" and is 31 bytes long: 4 + 7 + 8 of payload and 12 around it.
    // Keeping 14 leaves the size, the tag, the path length and two letters of the path; keeping 30
    // lacks only the last CRC byte.
    size_t kept;  // bytes of the cut chunk left in the file
  } cases[] = {{"in its size", 2}, {"in its path", 14}, {"in its CRC", chunkSize - 1}};
  std::vector<std::string> walked;
  for (size_t i = 0; i < kCutChunk; ++i)
    walked.push_back("ADIR folder" + std::to_string(i));
  walked.push_back("end");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    TempDir dir;
    const std::string path = dir.Native("downloads/p.patch");
    testing::WriteBytes(path, Bytes(whole.begin(), whole.begin() + chunk + c.kept));
    testing::WriteText(path + ".info", "resume");
    ZiPatchReader reader;
    reader.SetDownloadFolder(dir.Path("downloads"));
    RecordingConsumer consumer(reader);
    EXPECT_FALSE(reader.Parse(Utf8String(path.c_str()), nullptr));
    foundation::ErrorCodeList codes;
    ecs::CopyToList(codes);
    // The codes are the same for all three cuts, even where the size field itself is whole.
    EXPECT_EQ(
        std::vector<int>(codes.begin(), codes.end()),
        (std::vector<int>{ERR_ZIP_SHORT_READ, ERR_ZIP_SIZE_UNREADABLE, ERR_ZIP_CHUNK_HEADER}));
    // Only the end of the log is compared, as the begin and header lines come before it. Taking
    // the smaller count keeps the iterator inside the log when too little was recorded; the
    // comparison then fails normally.
    const size_t shown = std::min(consumer.log.size(), walked.size());
    EXPECT_EQ(std::vector<std::string>(consumer.log.end() - shown, consumer.log.end()), walked);
    EXPECT_FALSE(testing::Exists(path));
    EXPECT_FALSE(testing::Exists(path + ".info"));
    ecs::Clear();
  }
}

// EOF_ may be left out: a file that ends after a whole chunk is walked to its end, and kept.
TEST(ZiPatchReader, AFileEndingAfterAWholeChunkWithoutEofSucceeds) {
  TempDir dir;
  const std::string path = dir.Native("downloads/p.patch");
  const Bytes bytes = Minimal([](ZiPatchBuilder& b) { b.Adir("x").Deld("x"); }, false);
  testing::WriteBytes(path, bytes);
  testing::WriteText(path + ".info", "resume");
  ZiPatchReader reader;
  reader.SetDownloadFolder(dir.Path("downloads"));
  RecordingConsumer consumer(reader);
  EXPECT_TRUE(reader.Parse(Utf8String(path.c_str()), nullptr));
  EXPECT_TRUE(ecs::IsEmpty());
  const std::vector<std::string> tail(consumer.log.end() - 3, consumer.log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"ADIR x", "DELD x", "end"}));
  // Progress reaches the full file size without an EOF_ chunk to mark the end.
  EXPECT_EQ(consumer.lastProgress.done, bytes.size());
  EXPECT_TRUE(testing::Exists(path));
  EXPECT_TRUE(testing::Exists(path + ".info"));
}

// A patch with a bad CRC should be deleted, but every unlink of it fails as busy. The reader must
// add a code for that and leave the file. No download folder is set here, and the deletion is
// attempted all the same.
TEST(ZiPatchReader, DamagedPatchThatCannotBeDeletedSaysSo) {
  TempDir dir;
  ZiPatchBuilder b;
  b.Header(3, 0, 0).Adir("x").Eof();
  Bytes bytes = b.Build();
  bytes[ChunkOffset(b, 1) + 8 + 4] ^= 1;
  testing::WriteBytes(dir.Native("downloads/p.patch"), bytes);
  foundation::testing::FaultyFileSystem faulty;
  faulty.AddRule(
      foundation::testing::FaultRule::Fail(foundation::testing::FsOp::Unlink, EBUSY, "p.patch"));
  ZiPatchReader reader;
  {
    // The faults apply only while Parse runs; the checks below see the real file system again.
    foundation::testing::ScopedFileSystem scoped(faulty);
    EXPECT_FALSE(reader.Parse(dir.Path("downloads/p.patch"), nullptr));
  }
  EXPECT_TRUE(ecs::Contains(ERR_ZIP_DELETE_FAILED));
  // The reader waits ten times, 1000 each, between its attempts before it gives up. The fake
  // records the waits, so the test can check them.
  EXPECT_EQ(faulty.Sleeps(), std::vector<uint32_t>(10, 1000));
  EXPECT_TRUE(testing::Exists(dir.Native("downloads/p.patch")));
  ecs::Clear();
}

// The counterpart of the wrong magic row above: the same refusal, but the file lies outside the
// download folder. A file that is not a patch is deleted only from the folder given to the reader.
TEST(ZiPatchReader, WrongMagicOutsideTheDownloadFolderIsKept) {
  TempDir dir;
  Bytes bytes = Minimal([](ZiPatchBuilder&) {});
  bytes[0] = 0;
  testing::WriteBytes(dir.Native("elsewhere/p.patch"), bytes);
  ZiPatchReader reader;
  reader.SetDownloadFolder(dir.Path("downloads"));
  EXPECT_FALSE(reader.Parse(dir.Path("elsewhere/p.patch"), nullptr));
  EXPECT_EQ(ecs::Last(), ERR_ZIP_MAGIC_WRONG);
  EXPECT_TRUE(testing::Exists(dir.Native("elsewhere/p.patch")));
  ecs::Clear();
}

TEST(ZiPatchReader, ApplyChunkInTheBodyIsSkippedWithoutItsCrc) {
  TempDir dir;
  ZiPatchBuilder b;
  b.Header(3, 0, 0).Adir("a").Raw("APLY", Bytes(70000, 1)).Adir("b").Eof();
  Bytes bytes = b.Build();
  // Past the 8 bytes of size and tag and the 70000 of payload lies the CRC. Flipping all the bits
  // of its first byte is certain to change it, so success means it was not compared.
  bytes[ChunkOffset(b, 2) + 8 + 70000] ^= 0xff;  // its CRC
  testing::WriteBytes(dir.Native("p.patch"), bytes);
  ZiPatchReader reader;
  RecordingConsumer consumer(reader);
  EXPECT_TRUE(reader.Parse(dir.Path("p.patch"), nullptr));
  // The last entry is "end", so the two ADIR lines must stand directly before it, with no option
  // or done line from the APLY between them.
  EXPECT_EQ(consumer.log[consumer.log.size() - 3], "ADIR a");
  EXPECT_EQ(consumer.log[consumer.log.size() - 2], "ADIR b");
}

TEST(ZiPatchReader, CancelWordIsAcknowledgedBeforeTheNextBodyChunk) {
  TempDir dir;
  ZiPatchBuilder b;
  b.Header(3, 0, 0).Adir("a").Adir("b").Eof();
  ASSERT_TRUE(b.WriteTo(dir.Native("p.patch")));
  ZiPatchReader reader;
  RecordingConsumer consumer(reader);
  CancelRecord cancel;
  // Replaces the recorder's slot but keeps writing to its log. It sets the cancel word from inside
  // the first ADIR, as a caller on another thread might during a walk.
  reader.OnAdir = [&](const Utf8String& path, CancelRecord* user) {
    consumer.Log(std::string("ADIR ") + path.CStr());
    user->cancelWord.store(1);
    return 0;
  };
  EXPECT_FALSE(reader.Parse(dir.Path("p.patch"), &cancel));
  // The requester stores 1 and the reader answers with 2. Cancelling makes Parse return false but
  // pushes no code, so a caller tells it from a failure by the empty stack and this word.
  EXPECT_EQ(cancel.cancelWord.load(), 2);
  EXPECT_TRUE(ecs::IsEmpty());
  EXPECT_EQ(consumer.log[consumer.log.size() - 2], "ADIR a");
  EXPECT_TRUE(testing::Exists(dir.Native("p.patch")));
}

TEST(ZiPatchReader, StopRequestKeepsThePatch) {
  TempDir dir;
  ASSERT_TRUE(SmallPatch().WriteTo(dir.Native("p.patch")));
  // Stops at the first progress call and at three later points. The walk must make more than 40
  // progress calls for the last value to have an effect; with fewer, Parse would succeed and the
  // case would fail.
  for (int stopAfter : {0, 3, 20, 40}) {
    SCOPED_TRACE(stopAfter);
    ZiPatchReader reader;
    RecordingConsumer consumer(reader);
    consumer.stopAfter = stopAfter;
    EXPECT_FALSE(reader.Parse(dir.Path("p.patch"), nullptr));
    EXPECT_TRUE(ecs::Contains(ERR_ZIP_STOP_REQUESTED));
    EXPECT_TRUE(testing::Exists(dir.Native("p.patch")));
    ecs::Clear();
  }
}

TEST(ZiPatchReader, SlotFailuresPushTheirCodeOnlyOnAnEmptyStack) {
  TempDir dir;
  ASSERT_TRUE(SmallPatch().WriteTo(dir.Native("p.patch")));
  struct Case {
    const char* name;
    std::function<void(ZiPatchReader&)> bind;
    int newest;
  };
  const Case cases[] = {
      {"header", [](ZiPatchReader& r) { r.OnFhdr = [](auto&, auto&, auto*) { return -1; }; },
       ERR_ZIP_FHDR_SLOT},
      {"adir", [](ZiPatchReader& r) { r.OnAdir = [](auto&, auto*) { return -1; }; },
       ERR_ZIP_ADIR_SLOT},
      {"add with its own code",
       [](ZiPatchReader& r) {
         // The slot leaves a code of its own on the stack, and the reader's code for the command
         // is still expected as the newest.
         r.OnCommandA = [](auto&, auto*) {
           ecs::Push(12345);
           return -1;
         };
       },
       ERR_ZIP_COMMAND_A},
      {"file", [](ZiPatchReader& r) { r.OnCommandF = [](auto&, auto*) { return -1; }; },
       ERR_ZIP_COMMAND_F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No recorder is used, so one slot alone is bound. The later cases get past the chunks before
    // theirs only because an unbound slot does not stop the walk.
    ZiPatchReader reader;
    c.bind(reader);
    EXPECT_FALSE(reader.Parse(dir.Path("p.patch"), nullptr));
    EXPECT_EQ(ecs::Last(), c.newest);
    EXPECT_TRUE(testing::Exists(dir.Native("p.patch")));
    ecs::Clear();
  }
}

}  // namespace
}  // namespace orvyn::patch

namespace orvyn::patch {
namespace {

// Covers two operations outside plain walking: looking at the next chunk's size from inside a
// slot, and copying a byte range from a patch to another file.
TEST(ZiPatchReaderOperations, PeekDuringAWalkAndCopyRanges) {
  TempDir dir;
  ZiPatchBuilder b;
  b.Header(3, 0, 0).Adir("first").Adir("second-path").Eof();
  ASSERT_TRUE(b.WriteTo(dir.Native("p.patch")));
  ZiPatchReader reader;
  std::vector<uint32_t> nextSizes;
  reader.OnAdir = [&](const Utf8String&, CancelRecord*) {
    uint32_t size = 0;
    // Peeking must not move the reader, or the walk would lose its place and Parse would fail
    // below.
    EXPECT_TRUE(reader.PeekChunkSize(&size));
    nextSizes.push_back(size);
    return 0;
  };
  ASSERT_TRUE(reader.Parse(dir.Path("p.patch"), nullptr));
  // After "first": the ADIR of "second-path" (4 + 11 + 8); after it: EOF_ (4).
  EXPECT_EQ(nextSizes, (std::vector<uint32_t>{23, 4}));

  ZiPatchInputStream stream;
  ASSERT_TRUE(stream.Open(dir.Path("p.patch"), "rb", 0));
  uint64_t size = 0;
  ASSERT_TRUE(stream.GetSize(&size));
  stream.SetFileSize(size);
  foundation::Win32File out;
  ASSERT_TRUE(out.Open(dir.Path("copy.bin"), "w+b", 0));
  // Copies the whole patch to offset 3 of the output, so source and target offsets differ and a
  // mix-up of the two would show.
  ASSERT_TRUE(ZiPatchReader::CopyRange(stream, 0, out, 3, size));
  // Asks for 20 bytes where only 10 are left. Its target is offset 0, over the start of the
  // earlier copy, so the final comparison also shows that a short read writes nothing: ten stray
  // bytes would spoil positions 3 to 9.
  EXPECT_FALSE(ZiPatchReader::CopyRange(stream, size - 10, out, 0, 20));
  EXPECT_EQ(ecs::Last(), ERR_ZIP_COPY_SHORT_READ);
  ecs::Clear();
  out.Close();
  Bytes copied = testing::ReadBytes(dir.Native("copy.bin"));
  Bytes original = testing::ReadBytes(dir.Native("p.patch"));
  ASSERT_EQ(copied.size(), size + 3);
  // The three bytes before the copy were never written on purpose, so they are left out of the
  // comparison.
  EXPECT_TRUE(std::equal(original.begin(), original.end(), copied.begin() + 3));
}

}  // namespace
}  // namespace orvyn::patch
