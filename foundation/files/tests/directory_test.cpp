/*
 * Checks walking, making, removing, copying and listing folder trees on real folders below a
 * TempDir. The visitor and callback classes record what they are handed and refuse at a chosen
 * call, which shows both the order of the work and where it stops. Errors that a real disk does
 * not give on demand come from a FaultyFileSystem, put in place by a ScopedFileSystem for the rest
 * of its scope. Errors are read from the calling thread's stack, so the tests that compare codes
 * clear it first.
 */
#include <gtest/gtest.h>
#include <cerrno>

#include "foundation/files/file_errors.h"
#include "foundation/files/file_util.h"
#include "foundation/files/native_path.h"
#include "foundation/files/stdio_file.h"
#include "foundation/files/tests/test_support.h"
#include "foundation/files/tree_visitors.h"
#include "foundation/files/win32_file.h"

namespace orvyn::foundation::testing {
namespace {

// Records what the walk hands over and stops where told.
class RecordingVisitor : public DirectoryVisitor {
 public:
  // The default of -1 equals no number of entries, so such a visitor lets the walk run to its end.
  explicit RecordingVisitor(int stopAt = -1) : m_stopAt(stopAt) {}
  bool OnFile(const Utf8String& path, int& count) override {
    return Record("F " + Str(path), count);
  }
  bool OnDirectory(const Utf8String& path, int& count) override {
    return Record("D " + Str(path), count);
  }
  std::vector<std::string> seen;

 private:
  // The entry is recorded and counted before it is refused, so with stopAt 2 the walk ends with
  // two entries seen and a count of 2. The pushed 4242 lets a test see that the walk leaves the
  // visitor's error in place.
  bool Record(const std::string& entry, int& count) {
    seen.push_back(entry);
    ++count;
    if (static_cast<int>(seen.size()) == m_stopAt) {
      ErrorCodeStack::Push(4242);
      return false;
    }
    return true;
  }
  int m_stopAt;
};

// Keeps each call as one string: the path, '+' or '-' for the flag, and " dir" for a folder. The
// call whose number, counted from 1, equals refuseAt is recorded and then refused.
class ScriptedTreeCallback : public TreeProgressCallback {
 public:
  explicit ScriptedTreeCallback(int refuseAt) : m_refuseAt(refuseAt) {}
  bool OnEntry(const Utf8String& path, bool flag, bool isFolder) override {
    calls.push_back(Str(path) + (flag ? " +" : " -") + (isFolder ? " dir" : ""));
    return static_cast<int>(calls.size()) != m_refuseAt;
  }
  std::vector<std::string> calls;

 private:
  int m_refuseAt;
};

TEST(WalkDirectory, HandsEntriesOverInByteOrderWithTheFolderSeparatorAsGiven) {
  TempDir dir;
  // Names that differ in more than case: Windows takes b.txt and B.txt for one name.
  for (const char* name : {"b.txt", "C.txt", "a.txt", "\xC3\xA9.txt", "c.bin"}) {
    WriteText(dir.Native(std::string("w/") + name), "x");
  }
  std::filesystem::create_directory(Utf8Path(dir.Native("w/sub.txt")));
  const bool links = LinkMade(dir.Native("w/sub.txt"), dir.Native("w/link.txt"));
  // A folder given without a final separator gets a '\' before each name, while one that ends in
  // '/' keeps its own, so the expected prefix differs between the cases.
  struct Case {
    std::string folder;
    std::string prefix;
  } cases[] = {{dir.Native("w"), dir.Native("w") + "\\"}, {dir.Native("w/"), dir.Native("w/")}};
  for (const auto& c : cases) {
    RecordingVisitor visitor;
    // The old code is there to be cleared: the stack must be empty after a complete walk.
    ErrorCodeStack::ClearAndPush(9);
    // Byte order puts 'C' (0x43) before 'a' (0x61) and the byte 0xC3 after the ASCII letters. The
    // pattern ignores case, so "*.TXT" finds these names and leaves out only c.bin.
    std::vector<std::string> expected = {"F " + c.prefix + "C.txt", "F " + c.prefix + "a.txt",
                                         "F " + c.prefix + "b.txt", "D " + c.prefix + "sub.txt",
                                         "F " + c.prefix + "\xC3\xA9.txt"};
    // "link.txt" sorts between b.txt and sub.txt, hence index 3. It is expected as a file although
    // it leads to a folder.
    if (links)
      expected.insert(expected.begin() + 3, "F " + c.prefix + "link.txt");
    EXPECT_EQ(FileUtil::WalkDirectory(c.folder.c_str(), "*.TXT", visitor),
              static_cast<int>(expected.size()));
    EXPECT_EQ(visitor.seen, expected);
    EXPECT_TRUE(ErrorCodeStack::IsEmpty());
  }
}

TEST(WalkDirectory, AMissingFolderCallsNothingAndAStopEndsTheWalk) {
  ErrorCodeStack::Clear();
  TempDir dir;
  RecordingVisitor none;
  EXPECT_EQ(FileUtil::WalkDirectory(dir.Path("missing"), "*", none), 0);
  EXPECT_TRUE(none.seen.empty());
  for (const char* name : {"1", "2", "3", "4"})
    WriteText(dir.Native(std::string("w/") + name), "x");
  RecordingVisitor stopper(2);
  // The refused entry counts as well, so stopping at the second of four files answers 2.
  EXPECT_EQ(FileUtil::WalkDirectory(dir.Path("w"), "*", stopper), 2);
  EXPECT_EQ(stopper.seen.size(), 2u);
  EXPECT_EQ(Codes(), (ErrorCodeList{4242}));  // left as the visitor left it
}

TEST(CreateDirectoryTree, MakesEveryMissingPart) {
  TempDir dir;
  // Mixed, doubled and trailing separators are all accepted, and a folder that is already there is
  // a success; an empty path is not.
  EXPECT_TRUE(FileUtil::CreateDirectoryTree(dir.Path("a\\b/c")));
  EXPECT_TRUE(FileUtil::IsDirectory(dir.Path("a/b/c")));
  EXPECT_TRUE(FileUtil::CreateDirectoryTree(dir.Path("a/b/c/")));  // already there
  EXPECT_TRUE(FileUtil::CreateDirectoryTree(dir.Path("a//b/d/")));
  EXPECT_TRUE(FileUtil::IsDirectory(dir.Path("a/b/d")));
  EXPECT_FALSE(FileUtil::CreateDirectoryTree(""));
}

TEST(CreateDirectoryTree, AFileInTheWayFails) {
  ErrorCodeStack::Clear();
  TempDir dir;
  WriteText(dir.Native("file"), "x");
  // Only an existing folder counts as already made. A file of that name fails with 183 below
  // ERR_WIN32_ERROR, and the file must keep its contents.
  EXPECT_FALSE(FileUtil::CreateDirectoryTree(dir.Path("file")));
  EXPECT_EQ(Codes(), (ErrorCodeList{183, ERR_WIN32_ERROR}));
  EXPECT_FALSE(FileUtil::CreateDirectoryTree(dir.Path("file/below")));
  EXPECT_TRUE(ErrorCodeStack::HasError());
  EXPECT_EQ(ReadText(dir.Native("file")), "x");
}

TEST(CreateDirectoryTree, StopsAtTheFirstPartItCannotMake) {
  ErrorCodeStack::Clear();
  TempDir dir;
  FaultyFileSystem fs;
  ScopedFileSystem scope(fs);
  // EACCES from the file system has to appear as 5 on the stack. Once x is refused there is no
  // point in trying the parts below it, which the call count at the end confirms.
  fs.AddRule(FaultRule::Fail(FsOp::MakeDirectory, EACCES, "/x"));
  EXPECT_FALSE(FileUtil::CreateDirectoryTree(dir.Path("x/y/z")));
  EXPECT_EQ(Codes(), (ErrorCodeList{5, ERR_WIN32_ERROR}));
  EXPECT_EQ(fs.CallCount(FsOp::MakeDirectory, "/x/y"), 1);  // only the whole-path attempt
}

TEST(CreateDirectoryTree, RootsAreFoundForEachPathForm) {
  // The root is the part that can't be created. "C:\\a\\b" has 2 characters of drive and 1
  // separator; "\\\\server\\share\\dir" has 2 + 6 + 1 + 5 + 1 = 15, since server and share belong
  // to the root. A server without a share is root as a whole, 8 characters.
  struct Case {
    const char* path;
    size_t root;
  } cases[] = {
      {"/usr/share", 1},
      {"C:\\a\\b", 3},
      {"c:/a", 3},
      {"C:a", 2},
      {"\\\\server\\share\\dir", 15},
      {"//srv/sh/x", 9},
      {"\\\\server", 8},
      {"relative/x", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(files_detail::RootLength(c.path), c.root) << c.path;
  }
}

TEST(RemoveDirectoryTree, WithoutForceOnlyAnEmptyFolderGoes) {
  ErrorCodeStack::Clear();
  TempDir dir;
  WriteText(dir.Native("full/f"), "x");
  std::filesystem::create_directory(Utf8Path(dir.Native("empty")));
  // The odd start value shows that the count is set to 0 even when the removal fails.
  int count = 7;
  EXPECT_FALSE(FileUtil::RemoveDirectoryTree(dir.Path("full"), false, nullptr, &count));
  EXPECT_EQ(Codes(), (ErrorCodeList{145, ERR_WIN32_ERROR}));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ReadText(dir.Native("full/f")), "x");
  EXPECT_TRUE(FileUtil::RemoveDirectoryTree(dir.Path("empty"), false, nullptr, &count));
  EXPECT_FALSE(Exists(dir.Native("empty")));
}

TEST(RemoveDirectoryTree, ForceRemovesReadOnlyFilesAndNeverFollowsLinks) {
  TempDir dir;
  WriteText(dir.Native("tree/a"), "x");
  WriteText(dir.Native("tree/s1/b"), "x");
  WriteText(dir.Native("tree/s1/s2/c"), "x");
  MakeReadOnly(dir.Native("tree/s1/b"));
  WriteText(dir.Native("outside/keep"), "k");
  const bool links = LinkMade(dir.Native("outside"), dir.Native("tree/s1/link"));
  FaultyFileSystem fs;
  // With the read-only mark enforced, the removal has to deal with the mark on s1/b before that
  // file can go.
  fs.SetReadOnlyIsEnforced(true);
  ScopedFileSystem scope(fs);
  int count = 0;
  EXPECT_TRUE(FileUtil::RemoveDirectoryTree(dir.Path("tree"), true, nullptr, &count));
  // The folders s1 and s2 are removed too but do not count.
  EXPECT_EQ(count, links ? 4 : 3);  // three files and the link
  EXPECT_FALSE(Exists(dir.Native("tree")));
  EXPECT_EQ(ReadText(dir.Native("outside/keep")), "k");
  if (!links)
    return;
  // A link given as the tree itself goes as a link.
  LINK_OR_SKIP(dir.Native("outside"), dir.Native("linked"));
  // A trailing slash normally makes the system resolve a link to its target, so this form is the
  // one that could empty the folder outside.
  EXPECT_TRUE(FileUtil::RemoveDirectoryTree(dir.Path("linked/"), true, nullptr, &count));
  EXPECT_FALSE(Exists(dir.Native("linked")));
  EXPECT_EQ(ReadText(dir.Native("outside/keep")), "k");
}

TEST(RemoveDirectoryTree, AFileThatWillNotGoStopsTheRemovalWithItsError) {
  ErrorCodeStack::Clear();
  TempDir dir;
  WriteText(dir.Native("tree/a"), "x");
  WriteText(dir.Native("tree/b"), "x");
  WriteText(dir.Native("tree/c"), "x");
  FaultyFileSystem fs;
  ScopedFileSystem scope(fs);
  // Entries go in byte order: a is removed and counted, b fails, and c is not reached. EBUSY has
  // to appear as 32.
  fs.AddRule(FaultRule::Fail(FsOp::Unlink, EBUSY, "tree/b"));
  int count = 0;
  EXPECT_FALSE(FileUtil::RemoveDirectoryTree(dir.Path("tree"), true, nullptr, &count));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(Codes(), (ErrorCodeList{32, ERR_WIN32_ERROR}));
  EXPECT_EQ(NamesIn(dir.Native("tree")), (std::vector<std::string>{"b", "c"}));
  // No sleep was recorded, so the failed removal was not repeated after a wait.
  EXPECT_TRUE(fs.Sleeps().empty());
}

TEST(RemoveDirectoryTree, AStoppedWalkIsAFailureEvenWhenTheStackIsSilenced) {
  ErrorCodeStack::Clear();
  TempDir dir;
  WriteText(dir.Native("tree/a"), "x");
  WriteText(dir.Native("tree/b"), "x");
  // The callback is asked after the file is gone, so refusing the first call still leaves a count
  // of 1 and only b in the folder.
  ScriptedTreeCallback callback(1);
  TreeProgressCallback* pointer = &callback;
  int count = 0;
  {
    // Nothing can be read from a silenced stack, so the return value alone has to tell that the
    // walk was stopped.
    ScopedErrorSuppression quiet;
    EXPECT_FALSE(FileUtil::RemoveDirectoryTree(dir.Path("tree"), true, &pointer, &count));
  }
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(Exists(dir.Native("tree/b")));
  // With the stack active the refusal is reported.
  ScriptedTreeCallback again(1);
  // The first run removed a, so b is the first and only entry this callback is asked about.
  pointer = &again;
  EXPECT_FALSE(FileUtil::RemoveDirectoryTree(dir.Path("tree"), true, &pointer, &count));
  EXPECT_EQ(Codes(), (ErrorCodeList{ERR_DELETE_ABORTED}));
  EXPECT_EQ(again.calls, (std::vector<std::string>{dir.Native("tree") + "\\b +"}));
}

TEST(ClearDirectory, EmptiesTheFolderAndKeepsIt) {
  ErrorCodeStack::Clear();
  TempDir dir;
  WriteText(dir.Native("d/a"), "x");
  WriteText(dir.Native("d/s/b"), "x");
  int count = 0;
  EXPECT_TRUE(FileUtil::ClearDirectory(dir.Path("d"), nullptr, &count));
  // The files a and s/b count; the folder s goes without being counted.
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(FileUtil::IsDirectory(dir.Path("d")));
  EXPECT_TRUE(NamesIn(dir.Native("d")).empty());
  for (const char* path : {"d/a", "missing"}) {
    // The clearing above removed this file, and the first case needs it back as a path that is no
    // folder. A missing path must give the same error.
    WriteText(dir.Native("d/a"), "x");
    EXPECT_FALSE(FileUtil::ClearDirectory(dir.Path(path), nullptr, &count));
    EXPECT_EQ(Codes(), (ErrorCodeList{ERR_CLEAR_NOT_DIRECTORY}));
  }
}

TEST(CountMatchingFiles, MatchesFullPathsAtAnyDepth) {
  ErrorCodeStack::Clear();
  TempDir dir;
  WriteText(dir.Native("c/a.txt"), "x");
  WriteText(dir.Native("c/x/y/b.txt"), "x");
  WriteText(dir.Native("c/x/c.bin"), "x");
  std::filesystem::create_directory(Utf8Path(dir.Native("c/dir.txt")));
  // The pattern is held against the whole path and '*' also spans separators, so "*.txt" finds
  // a.txt and x\\y\\b.txt. The folder dir.txt fits the pattern but is not counted, and an empty
  // pattern matches nothing.
  struct Case {
    std::string pattern;
    int count;
  } cases[] = {
      {"*.txt", 2}, {"", 0},
      {"*", 3},     {"*\\x\\*", 2},  // the walk joins with '\'
      {"*/x/*", 0}, {dir.Native("c") + "\\a.txt", 1},
  };
  for (const auto& c : cases) {
    // Starting at -1 tells a count of 0 that was written from one that was left alone.
    int count = -1;
    EXPECT_TRUE(FileUtil::CountMatchingFiles(dir.Path("c"), c.pattern.c_str(), nullptr, &count));
    EXPECT_EQ(count, c.count) << c.pattern;
  }
  int count = -1;
  EXPECT_FALSE(FileUtil::CountMatchingFiles(dir.Path("c/a.txt"), "*", nullptr, &count));
  EXPECT_EQ(Codes(), (ErrorCodeList{ERR_COUNT_NOT_DIRECTORY}));
}

TEST(CountMatchingFiles, ACallbackSeesFoldersAndCanStop) {
  ErrorCodeStack::Clear();
  TempDir dir;
  WriteText(dir.Native("c/a.txt"), "x");
  WriteText(dir.Native("c/s.txt/b.bin"), "x");
  // The flag says whether the entry fits the pattern, and entries that do not fit are handed over
  // too. A folder comes before its contents, so the third call, the refused one, is b.bin inside
  // s.txt.
  ScriptedTreeCallback callback(3);
  TreeProgressCallback* pointer = &callback;
  int count = 0;
  EXPECT_FALSE(FileUtil::CountMatchingFiles(dir.Path("c"), "*.txt", &pointer, &count));
  std::string c = dir.Native("c") + "\\";
  EXPECT_EQ(callback.calls,
            (std::vector<std::string>{c + "a.txt +", c + "s.txt + dir", c + "s.txt\\b.bin -"}));
  EXPECT_EQ(ErrorCodeStack::Last(), ERR_VISIT_ABORTED);
}

TEST(CopyDirectoryTree, CopiesTheTreeAndKeepsWhatIsThereUnlessOverwriting) {
  TempDir dir;
  WriteText(dir.Native("src/a"), "new a");
  WriteText(dir.Native("src/s/b"), "new b");
  // The link's target is the relative name "a", and the copy must carry that text over unchanged.
  const bool links = LinkMade("a", dir.Native("src/ln"));
  WriteText(dir.Native("dst/a"), "old a");
  int count = 0;
  // Without overwriting, a file that is already there is kept and not counted, and the copy still
  // succeeds.
  EXPECT_TRUE(
      FileUtil::CopyDirectoryTree(dir.Path("src"), dir.Path("dst"), false, nullptr, &count));
  EXPECT_EQ(count, links ? 2 : 1);  // b and the link; a was there
  EXPECT_EQ(ReadText(dir.Native("dst/a")), "old a");
  EXPECT_EQ(ReadText(dir.Native("dst/s/b")), "new b");
  if (links) {
    EXPECT_EQ(LinkTargetOf(dir.Native("dst/ln")), "a");
  }

  EXPECT_TRUE(
      FileUtil::CopyDirectoryTree(dir.Path("src"), dir.Path("dst/"), true, nullptr, &count));
  // Overwriting copies a as well, so the count is a, s/b and the link where links can be made.
  EXPECT_EQ(count, links ? 3 : 2);
  EXPECT_EQ(ReadText(dir.Native("dst/a")), "new a");
  EXPECT_EQ(NamesIn(dir.Native("dst")), links ? (std::vector<std::string>{"a", "ln", "s"})
                                              : (std::vector<std::string>{"a", "s"}));

  // Neither fresh nor deep exists, so the copy has to make the missing parents of its destination.
  EXPECT_TRUE(
      FileUtil::CopyDirectoryTree(dir.Path("src"), dir.Path("fresh/deep"), false, nullptr, &count));
  EXPECT_EQ(ReadText(dir.Native("fresh/deep/s/b")), "new b");
}

TEST(CopyDirectoryTree, CopyingALinkLosesNothingAlreadyInTheDestination) {
  TempDir dir;
  std::filesystem::create_directory(Utf8Path(dir.Native("src")));
  // Nothing named "elsewhere" exists, so the copy can succeed only by making a link and not by
  // reading through it.
  LINK_OR_SKIP("elsewhere", dir.Native("src/ln"));
  // These names resemble temporary ones. ".ln.tmp" is the bare beginning of a TempNameBeside name
  // without process id and serial, so it must not be taken for a leftover.
  WriteText(dir.Native("dst/ln.linktmp"), "mine");
  WriteText(dir.Native("dst/.ln.tmp"), "mine too");
  int count = 0;
  EXPECT_TRUE(FileUtil::CopyDirectoryTree(dir.Path("src"), dir.Path("dst"), true, nullptr, &count));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(LinkTargetOf(dir.Native("dst/ln")), "elsewhere");
  EXPECT_EQ(ReadText(dir.Native("dst/ln.linktmp")), "mine");
  EXPECT_EQ(ReadText(dir.Native("dst/.ln.tmp")), "mine too");
  EXPECT_EQ(NamesIn(dir.Native("dst")), (std::vector<std::string>{".ln.tmp", "ln", "ln.linktmp"}));
}

TEST(CopyDirectoryTree, BadArgumentsAndAnUnmakeableDestination) {
  ErrorCodeStack::Clear();
  TempDir dir;
  WriteText(dir.Native("src/a"), "x");
  WriteText(dir.Native("file"), "x");
  // The start value of 5 must be gone at the end, although none of the three calls copies a file.
  int count = 5;
  EXPECT_FALSE(
      FileUtil::CopyDirectoryTree(dir.Path("file"), dir.Path("d"), false, nullptr, &count));
  EXPECT_EQ(Codes(), (ErrorCodeList{ERR_COPY_SOURCE_NOT_DIRECTORY}));
  EXPECT_FALSE(FileUtil::CopyDirectoryTree(dir.Path("src"), "", false, nullptr, &count));
  EXPECT_EQ(Codes(), (ErrorCodeList{ERR_COPY_NO_DESTINATION}));
  // The destination would lie below a regular file, so its folder cannot be made. Only the
  // presence of an error is checked, not its code.
  EXPECT_FALSE(
      FileUtil::CopyDirectoryTree(dir.Path("src"), dir.Path("file/d"), false, nullptr, &count));
  EXPECT_TRUE(ErrorCodeStack::HasError());
  EXPECT_EQ(count, 0);
}

TEST(CopyDirectoryTree, AFailedFileCopyStopsAndLeavesNoPartialFile) {
  ErrorCodeStack::Clear();
  TempDir dir;
  WriteText(dir.Native("src/a"), std::string(50000, 'a'));
  WriteText(dir.Native("src/b"), std::string(50000, 'b'));
  FaultyFileSystem fs;
  ScopedFileSystem scope(fs);
  // The first file uses 50,000 of the 60,000 bytes, so the second runs out after 10,000. Only a
  // may then be in the destination: no part of b and no temporary file.
  fs.SetWriteBudget(60000);
  int count = 0;
  EXPECT_FALSE(
      FileUtil::CopyDirectoryTree(dir.Path("src"), dir.Path("dst"), false, nullptr, &count));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(ErrorCodeStack::Last(), ERR_DISK_FULL);
  EXPECT_EQ(NamesIn(dir.Native("dst")), (std::vector<std::string>{"a"}));
}

// Refuses each call, even for a copy that succeeded, so the first file is the only one copied.
class RefusingCopyCallback : public CopyProgressCallback {
 public:
  bool OnCopied(const Utf8String& source, const Utf8String& target, bool succeeded) override {
    calls.push_back(Str(source) + " -> " + Str(target) + (succeeded ? " ok" : " failed"));
    return false;
  }
  std::vector<std::string> calls;
};

TEST(CopyDirectoryTree, ARefusingCallbackEndsTheCopyAsAFailure) {
  TempDir dir;
  WriteText(dir.Native("src/a"), "a");
  WriteText(dir.Native("src/b"), "b");
  RefusingCopyCallback callback;
  CopyProgressCallback* pointer = &callback;
  int count = 0;
  EXPECT_FALSE(
      FileUtil::CopyDirectoryTree(dir.Path("src"), dir.Path("dst"), false, &pointer, &count));
  // The file copied before the refusal stays in place and counts, although the call as a whole
  // fails.
  EXPECT_EQ(count, 1);
  // The source path comes from the walk and is joined with '\', while the target path is joined
  // with '/'.
  EXPECT_EQ(callback.calls, (std::vector<std::string>{dir.Native("src") + "\\a -> " +
                                                      dir.Native("dst") + "/a ok"}));
  EXPECT_EQ(NamesIn(dir.Native("dst")), (std::vector<std::string>{"a"}));
}

TEST(CopyDirectoryTree, OverwritingMakesAReadOnlyDestinationWritable) {
  if (!FoldersKeepReadOnly())
    GTEST_SKIP() << "this system does not keep a folder's read-only mark";
  TempDir dir;
  WriteText(dir.Native("src/a"), "a");
  std::filesystem::create_directory(Utf8Path(dir.Native("dst")));
  // A read-only folder normally takes no new entries, so the copy has to lift the mark before it
  // can create dst/a. The mark stays off afterwards.
  ASSERT_TRUE(FileUtil::SetDirectoryReadOnly(dir.Path("dst"), true));
  EXPECT_FALSE(IsOwnerWritable(dir.Native("dst")));
  int count = 0;
  EXPECT_TRUE(FileUtil::CopyDirectoryTree(dir.Path("src"), dir.Path("dst"), true, nullptr, &count));
  EXPECT_TRUE(IsOwnerWritable(dir.Native("dst")));
  EXPECT_EQ(ReadText(dir.Native("dst/a")), "a");
}

TEST(IsDirectoryEmpty, OnlyEntriesCount) {
  TempDir dir;
  std::filesystem::create_directory(Utf8Path(dir.Native("e")));
  WriteText(dir.Native("f/x"), "x");
  EXPECT_TRUE(FileUtil::IsDirectoryEmpty(dir.Path("e")));
  EXPECT_TRUE(FileUtil::IsDirectoryEmpty(dir.Path("e/")));
  EXPECT_FALSE(FileUtil::IsDirectoryEmpty(dir.Path("f")));
  // A missing folder counts as empty, so a caller that must tell the two apart has to ask
  // IsDirectory as well.
  EXPECT_TRUE(FileUtil::IsDirectoryEmpty(dir.Path("missing")));
}

TEST(Listings, ComeInByteOrderDepthFirst) {
  TempDir dir;
  WriteText(dir.Native("r/x.index"), "123");
  WriteText(dir.Native("r/x.dat"), "1234567");
  WriteText(dir.Native("r/s2/z.index"), "1");
  WriteText(dir.Native("r/s1/y.index"), "12");
  WriteText(dir.Native("r/s1/deep/w.index"), "12345");
  WriteText(dir.Native("r/s1.index/v.bin"), "1");
  std::string r = dir.Native("r");
  // The entry left in the list shows that a listing replaces the old contents instead of adding to
  // them.
  std::vector<Utf8String> list{"stale"};
  auto strings = [](const std::vector<Utf8String>& in) {
    std::vector<std::string> out;
    for (const auto& s : in)
      out.push_back(Str(s));
    return out;
  };
  EXPECT_EQ(FileUtil::ListFiles(list, r.c_str(), "*.index"), 1);
  EXPECT_EQ(strings(list), (std::vector<std::string>{r + "\\x.index"}));
  // Folders are matched by name only, so s1.index is listed here, while ListFiles above left it
  // out despite its fitting name.
  EXPECT_EQ(FileUtil::ListSubdirectories(list, r.c_str(), "*"), 3);
  EXPECT_EQ(strings(list), (std::vector<std::string>{r + "\\s1", r + "\\s1.index", r + "\\s2"}));
  EXPECT_EQ(FileUtil::ListFilesRecursive(list, r.c_str(), "*.index"), 4);
  // The files of a folder come before those of its subfolders: x.index first, then everything
  // below s1, then s2. The folder s1.index is entered, but its v.bin does not fit the pattern.
  EXPECT_EQ(strings(list),
            (std::vector<std::string>{r + "\\x.index", r + "\\s1\\y.index",
                                      r + "\\s1\\deep\\w.index", r + "\\s2\\z.index"}));
  // x.index has 3 bytes and x.dat has 7; files in subfolders are left out of this sum.
  EXPECT_EQ(FileUtil::SumFileSizes(r.c_str(), "*"), 10);
  EXPECT_EQ(FileUtil::SumFileSizes(r.c_str(), "*.index"), 3);
  EXPECT_EQ(FileUtil::SumFileSizesRecursive(r.c_str(), "*.index"), 3 + 2 + 5 + 1);
  // The 10 bytes at the top are joined by y (2), w (5), z (1) and v.bin (1), which makes 19.
  EXPECT_EQ(FileUtil::SumFileSizesRecursive(r.c_str(), "*"), 10 + 2 + 5 + 1 + 1);
  // A missing folder gives 0 and also empties the list, so no paths of the previous call remain.
  EXPECT_EQ(FileUtil::ListFiles(list, dir.Path("missing"), "*"), 0);
  EXPECT_TRUE(list.empty());
}

// Listings and walks join with '\', which is no separator to the system here: every path they
// hand out must still open, and none may reach the system with a '\' in it.
TEST(Listings, HandedOutPathsWorkAndReachTheSystemWithForwardSeparators) {
  TempDir dir;
  WriteText(dir.Native("r/a.index"), "abc");
  WriteText(dir.Native("r/s/b.index"), "de");
  FaultyFileSystem fs;
  ScopedFileSystem scope(fs);
  std::vector<Utf8String> list;
  ASSERT_EQ(FileUtil::ListFilesRecursive(list, dir.Path("r"), "*.index"), 2);
  // Each listed path holds a '\' and is passed on unchanged, as a caller would do, to three
  // different ways of reaching a file.
  for (const Utf8String& path : list) {
    SCOPED_TRACE(Str(path));
    Win32File handle;
    EXPECT_TRUE(handle.Open(path, "r+b", 0));
    StdioFile stream;
    EXPECT_TRUE(stream.Open(path, "rb", 0));
    EXPECT_TRUE(FileUtil::IsFile(path));
  }
  int count = 0;
  EXPECT_TRUE(FileUtil::CountMatchingFiles(dir.Path("r"), "*.index", nullptr, &count));
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(FileUtil::CopyDirectoryTree(dir.Path("r"), dir.Path("copy"), false, nullptr, &count));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ReadText(dir.Native("copy/s/b.index")), "de");
  // The copies hold "abc" and "de", 3 + 2 bytes.
  EXPECT_EQ(FileUtil::SumFileSizesRecursive(dir.Path("copy"), "*"), 5);
  EXPECT_TRUE(FileUtil::RemoveDirectoryTree(dir.Path("copy"), true, nullptr, &count));
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(FileUtil::ClearDirectory(dir.Path("r"), nullptr, &count));
  EXPECT_EQ(count, 2);
  // The removed copy is gone with its folder, while r was only cleared and stays.
  EXPECT_EQ(NamesIn(dir.Root()), (std::vector<std::string>{"r"}));
  // The bound relies on QueryVolume being the last operation; one added after it would not be
  // checked here.
  for (int op = 0; op <= static_cast<int>(FsOp::QueryVolume); ++op) {
    EXPECT_EQ(fs.CallCount(static_cast<FsOp>(op), "\\"), 0) << "operation " << op;
  }
}

TEST(Listings, LinkedFoldersAreNotEntered) {
  TempDir dir;
  WriteText(dir.Native("r/a.index"), "1");
  // The link leads back to the folder it stands in, so a walk that entered it would meet a.index
  // again at each level. A count of 1 and a sum of 1 show that the link was not entered and that
  // its own size is not added.
  LINK_OR_SKIP(dir.Native("r"), dir.Native("r/loop"));
  std::vector<Utf8String> list;
  EXPECT_EQ(FileUtil::ListFilesRecursive(list, dir.Path("r"), "*.index"), 1);
  EXPECT_EQ(FileUtil::SumFileSizesRecursive(dir.Path("r"), "*"), 1);
}

}  // namespace
}  // namespace orvyn::foundation::testing
