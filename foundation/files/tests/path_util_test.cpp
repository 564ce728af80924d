/*
 * Compares the path splitting and editing functions with tables of made-up paths and the exact
 * text expected for each. The splitting calls return a new string for each part, while the editing
 * calls change the string they are given. Both '/' and '\\' count as separators, and empty paths,
 * bare names and paths of separators alone have their own rows. A last test uses names with
 * multi-byte characters.
 */
#include <gtest/gtest.h>

#include "foundation/files/path_util.h"
#include "foundation/files/tests/test_support.h"

namespace orvyn::foundation::testing {
namespace {

// One path and its expected parts. The stem loses only the last extension, while the base name
// ends at the first '.': "c.d.e" has the stem "c.d", the base name "c" and the extension "e". The
// directory keeps its closing separator and the other form drops it, so "/root.tar.gz" gives "/"
// and an empty string.
struct PathCase {
  const char* path;
  const char* fileName;
  const char* stem;
  const char* baseName;
  const char* extension;
  const char* directory;
  const char* directoryNoSlash;
};

// A '.' in a folder name is no extension, and a bare name has no folder.
const PathCase kPathCases[] = {
    {"a/b\\c.d.e", "c.d.e", "c.d", "c", "e", "a/b\\", "a/b"},
    {"dir.x/file", "file", "file", "file", "", "dir.x/", "dir.x"},
    {"C:/Users/john.doe/x", "x", "x", "x", "", "C:/Users/john.doe/", "C:/Users/john.doe"},
    {"file.txt", "file.txt", "file", "file", "txt", "", ""},
    {"noext", "noext", "noext", "noext", "", "", ""},
    {"a/b/", "", "", "", "", "a/b/", "a/b"},
    {"/root.tar.gz", "root.tar.gz", "root.tar", "root", "gz", "/", ""},
    {"", "", "", "", "", "", ""},
};

TEST(PathUtil, SplitsPathsIntoTheirParts) {
  for (const auto& c : kPathCases) {
    SCOPED_TRACE(c.path);
    Utf8String path(c.path);
    EXPECT_EQ(Str(PathUtil::GetFileName(path)), c.fileName);
    EXPECT_EQ(Str(PathUtil::GetStem(path)), c.stem);
    EXPECT_EQ(Str(PathUtil::GetBaseName(path)), c.baseName);
    EXPECT_EQ(Str(PathUtil::GetExtension(path)), c.extension);
    EXPECT_EQ(Str(PathUtil::GetDirectory(path)), c.directory);
    EXPECT_EQ(Str(PathUtil::GetDirectoryNoSlash(path)), c.directoryNoSlash);
  }
}

// The singular call removes one separator, the plural one a whole run, but a path of nothing else
// keeps its first: "///" becomes "/". AppendSeparator leaves an empty path empty, since a lone '/'
// would mean the root.
TEST(PathUtil, InPlaceEdits) {
  struct Case {
    const char* path;
    // A plain function pointer: lambdas that capture nothing convert to it, which lets calls of
    // another shape join the table.
    void (*edit)(Utf8String&);
    const char* expected;
  } cases[] = {
      {"a/b/", PathUtil::RemoveTrailingSeparator, "a/b"},
      {"a/b\\", PathUtil::RemoveTrailingSeparator, "a/b"},
      {"a/b", PathUtil::RemoveTrailingSeparator, "a/b"},
      {"", PathUtil::RemoveTrailingSeparator, ""},
      {"a/b//\\", PathUtil::RemoveTrailingSeparators, "a/b"},
      {"a/b", PathUtil::RemoveTrailingSeparators, "a/b"},
      {"///", PathUtil::RemoveTrailingSeparators, "/"},
      {"\\", PathUtil::RemoveTrailingSeparators, "\\"},
      {"", PathUtil::RemoveTrailingSeparators, ""},
      {"a/b", PathUtil::AppendSeparator, "a/b/"},
      {"a/b/", PathUtil::AppendSeparator, "a/b/"},
      {"a\\b\\", PathUtil::AppendSeparator, "a\\b\\"},
      {"", PathUtil::AppendSeparator, ""},
      {"a\\b/c\\", [](Utf8String& p) { p = PathUtil::WithSlashes(p); }, "a/b/c/"},
      {"a/b.c/d.tar.gz", PathUtil::RemoveExtension, "a/b.c/d.tar"},
      {"C:/Users/john.doe/x", PathUtil::RemoveExtension, "C:/Users/john.doe/x"},
      {"a/b/c", PathUtil::ToBackslashes, "a\\b\\c"},
      {"a\\b/c", [](Utf8String& p) { PathUtil::ConvertSeparators(p, '/'); }, "a/b/c"},
      {"a\\b/c", [](Utf8String& p) { PathUtil::ConvertSeparators(p, ':'); }, "a\\b/c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Utf8String path(c.path);
    c.edit(path);
    EXPECT_EQ(Str(path), c.expected);
  }
}

// In UTF-8 the bytes of '/' and '.' do not occur inside a longer character, so a split at them
// cannot cut one in two.
TEST(PathUtil, MultiByteNamesSplitOnWholeCharacters) {
  Utf8String path("d\xC3\xA9j\xC3\xA0/\xE6\x97\xA5\xE6\x9C\xAC.\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(Str(PathUtil::GetFileName(path)), "\xE6\x97\xA5\xE6\x9C\xAC.\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(Str(PathUtil::GetExtension(path)), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(Str(PathUtil::GetDirectoryNoSlash(path)), "d\xC3\xA9j\xC3\xA0");
}

}  // namespace
}  // namespace orvyn::foundation::testing
