// The numbers a walk records on Windows. The file layer answers errno values and notes beside each
// the system's own number, which the errno value cannot carry (a missing folder on the way and a
// missing file are both ENOENT; a number without an errno of its own is EIO). Here the test notes
// it as that layer does, for failures Wine will not produce on demand.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "installsupport/findfile/find_file_walker.h"
#include "installsupport/findfile/tests/temp_tree.h"
#include "platform/core/win32_error.h"
#include "platform/fs/faulty_file_system.h"

namespace orvyn::installsupport {
namespace {
namespace fs = platform::fs;

fs::FaultRule FailNoting(fs::FsOp op, int errnoValue, int systemNumber, int skip) {
  fs::FaultRule rule = fs::FaultRule::Fail(op, errnoValue, std::string(), 1, skip);
  rule.action = [=] { platform::NoteSystemError(errnoValue, systemNumber); };
  return rule;
}

TEST(FindFileWalkerWin, AFailureIsRecordedByTheSystemsOwnNumber) {
  constexpr int ERROR_CANT_ACCESS_FILE = 1920;
  const struct {
    const char* name;
    fs::FsOp op;
    int skip;  // the calls of the kind let through first
    int errnoValue;
    int systemNumber;
  } cases[] = {
      // The walk's one file.
      {"a file's delete", fs::FsOp::Unlink, 0, ENOENT, platform::ERROR_PATH_NOT_FOUND},
      {"a file's delete, a number without an errno", fs::FsOp::Unlink, 0, EIO,
       ERROR_CANT_ACCESS_FILE},
      // The root's, then its parent's, which the walk removes the root from at its end.
      {"the root's parent", fs::FsOp::OpenFolder, 1, ENOENT, platform::ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    tree.File("a.txt");
    fs::FaultyFileSystem faulty;
    faulty.AddRule(FailNoting(c.op, c.errnoValue, c.systemNumber, c.skip));
    FindFileWalker walker(faulty);
    walker.SetMode(FindFileWalker::MODE_DELETE);
    ASSERT_EQ(walker.Init(testsupport::Utf8Text(tree.Root())), 1);
    std::u16string path;
    for (int steps = 0; walker.Next(path) != FindFileWalker::NEXT_END && steps < 10; ++steps) {
    }
    EXPECT_EQ(walker.ErrorStatus(), c.systemNumber);
  }
}

}  // namespace
}  // namespace orvyn::installsupport
