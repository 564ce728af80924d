/*
 * Checks that a relative path joined to a base folder cannot lead out of it, first as plain text,
 * then with real symbolic links on the disk, and last through the calls that open and copy files.
 * JoinContainedText judges the characters alone, while JoinContainedPath also refuses links it
 * finds on the way, so the two agree until a link is involved. The link tests look at the files
 * outside the base afterwards as well as at the results, and they skip on systems that make no
 * links.
 */
#include <gtest/gtest.h>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "foundation/files/contained_path.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_util.h"
#include "foundation/files/tests/test_support.h"
#include "foundation/files/win32_file.h"
#include "platform/core/win32_error.h"

namespace orvyn::foundation::testing {
namespace {

TEST(JoinContainedPath, RefusesEveryWayOutOfTheFolder) {
  // Both slashes count as separators, so "a\\..\\..\\x" is a climb too. "." and "./" are refused
  // because they name nothing below the base, and control bytes are refused wherever they stand.
  const char* refused[] = {
      "",
      "/etc/passwd",
      "\\windows\\system32",
      "C:\\Windows\\win.ini",
      "c:/x",
      "C:relative",
      "a:b",
      "\\\\server\\share\\x",
      "//server/share/x",
      "..",
      "../x",
      "a/../../x",
      "a\\..\\..\\x",
      "a/b/..",
      "ok/../ok",  // even one that would come back in
      "a\nb",
      "a\rb",
      "tab\there",
      "nul\x01",
      "del\x7F",
      ".",
      "./",
      "a/./../b",
  };
  for (const char* path : refused) {
    // A refusal must leave the old text in place, so that a caller never finds a half-joined path
    // in out.
    Utf8String out("untouched");
    EXPECT_FALSE(JoinContainedPath("/base", path, out)) << path;
    EXPECT_FALSE(JoinContainedText("/base", path, out)) << path;
    EXPECT_EQ(Str(out), "untouched") << path;
  }
}

TEST(JoinContainedPath, JoinsRelativePathsWithForwardSeparators) {
  // Empty parts and "." drop out, so "./a//b/" becomes a/b, and a base that ends in a slash gets
  // no second one. Only a single letter before the colon makes a drive form, which is why "ab:c"
  // passes.
  struct Case {
    const char* base;
    const char* relative;
    const char* joined;
  } cases[] = {
      {"/base", "a.txt", "/base/a.txt"},
      {"/base/", "a/b.txt", "/base/a/b.txt"},
      {"/base", "a\\b\\c.dat", "/base/a/b/c.dat"},
      {"/base", "./a//b/", "/base/a/b"},
      {"/base", "..foo/...", "/base/..foo/..."},  // dots inside names are names
      {"/base", "\xE6\x97\xA5\xE6\x9C\xAC.txt", "/base/\xE6\x97\xA5\xE6\x9C\xAC.txt"},
      {"/base", "ab:c", "/base/ab:c"},  // not a drive form
  };
  for (const auto& c : cases) {
    Utf8String out;
    ASSERT_TRUE(JoinContainedPath(c.base, c.relative, out)) << c.relative;
    EXPECT_EQ(Str(out), c.joined);
    Utf8String text;
    ASSERT_TRUE(JoinContainedText(c.base, c.relative, text)) << c.relative;
    EXPECT_EQ(Str(text), c.joined);
  }
}

TEST(JoinContainedPath, RefusesALinkInsideTheFolderWhateverItPointsTo) {
  TempDir dir;
  WriteText(dir.Native("base/real/file"), "x");
  WriteText(dir.Native("outside/secret"), "s");
  LINK_OR_SKIP(dir.Native("outside"), dir.Native("base/escape"));
  LINK_OR_SKIP("real", dir.Native("base/inner"));
  LINK_OR_SKIP(dir.Native("outside/secret"), dir.Native("base/real/leaf"));
  Utf8String base = dir.Path("base");
  Utf8String out;
  // The links stand at different places: "escape" and "inner" are linked folders and "leaf" is a
  // linked file at the end of its path. "inner" leads to a folder within the same base and is
  // refused all the same, so being a link decides, not where it points.
  for (const char* path : {"escape/secret", "escape", "inner/file", "real/leaf"}) {
    EXPECT_FALSE(JoinContainedPath(base, path, out)) << path;
    // The text alone leaves the links to its caller.
    ASSERT_TRUE(JoinContainedText(base, path, out)) << path;
    EXPECT_EQ(Str(out), dir.Native(std::string("base/") + path));
  }
  ASSERT_TRUE(JoinContainedPath(base, "real/file", out));
  EXPECT_EQ(Str(out), dir.Native("base/real/file"));
  // Parts that do not exist yet are accepted, so a caller can join the path of a file it is about
  // to create.
  ASSERT_TRUE(JoinContainedPath(base, "real/new/deeper/file", out));
  EXPECT_EQ(Str(out), dir.Native("base/real/new/deeper/file"));
}

// Random mixes of the pieces that traversals are made of: whatever is accepted stays below the
// base, and whatever is refused had a reason to be.
TEST(JoinContainedPath, RandomPathsNeverLeaveTheBase) {
  // "C" followed by ":" builds drive forms, and "..." is a name that only resembles a climb.
  const char* pieces[] = {"a", "b", ".", "..", "/", "\\", ":", "C", "\n", " ", "..."};
  // The fixed seed repeats the same paths on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(pieces)) - 1);
  std::uniform_int_distribution<int> length(0, 8);
  // The folder is meant not to exist, so no link on the disk plays a part and the text rules alone
  // decide.
  const std::string base = "/no-such-base-folder";
  for (int i = 0; i < 20000; ++i) {
    std::string relative;
    for (int n = length(random); n > 0; --n)
      relative += pieces[pick(random)];
    std::vector<std::string> components;
    std::string current;
    // The added slash closes the last part. "a//./b" gives the components a and b, while ".." is
    // kept as a component for the check below to find.
    for (char c : relative + "/") {
      if (c == '/' || c == '\\') {
        if (!current.empty() && current != ".")
          components.push_back(current);
        current.clear();
      } else {
        current += c;
      }
    }
    bool dotDot = false;
    for (const auto& part : components)
      dotDot = dotDot || part == "..";
    // The rule is stated here a second time, apart from the tested code. "./" leaves no component
    // and must be refused; " :a" must be accepted, because a space before the colon is no drive
    // letter.
    bool expectAccepted =
        !relative.empty() && relative[0] != '/' && relative[0] != '\\' &&
        relative.find('\n') == std::string::npos && !dotDot && !components.empty() &&
        !(relative.size() >= 2 && std::isalpha(static_cast<unsigned char>(relative[0])) &&
          relative[1] == ':');
    Utf8String out;
    bool accepted = JoinContainedPath(base.c_str(), relative.c_str(), out);
    ASSERT_EQ(accepted, expectAccepted) << relative;
    if (!accepted)
      continue;
    std::string joined = Str(out);
    // The slash belongs to the compared prefix, since a sibling such as "/no-such-base-folder2"
    // would otherwise pass as being inside.
    ASSERT_EQ(joined.rfind(base + "/", 0), 0u) << relative;
    std::string expected = base;
    for (const auto& part : components)
      expected += "/" + part;
    ASSERT_EQ(joined, expected) << relative;
  }
}

// A game folder with links planted below it: to a folder outside, and to a file outside.
struct PlantedLinks {
  PlantedLinks() {
    WriteText(outside.Native("secret"), "outside");
    WriteText(dir.Native("base/real/kept.dat"), "inside");
    // The second link is tried only after the first succeeded, so error keeps the first failure.
    auto& fs = platform::fs::RealFileSystem();
    error = fs.CreateSymlink(outside.Root(), dir.Native("base/linked"));
    if (error == 0)
      error = fs.CreateSymlink(outside.Native("secret"), dir.Native("base/real/link.dat"));
  }
  TempDir dir;
  TempDir outside;
  int error = 0;  // of planting the links; ENOSYS where the system makes none
};

// This has to be a macro: GTEST_SKIP and ASSERT_EQ return from the function they stand in, which
// must be the test itself, and the planted folders must live until the test ends.
#define PLANT_OR_SKIP(planted)                             \
  PlantedLinks planted;                                    \
  if (planted.error == ENOSYS)                             \
    GTEST_SKIP() << "this system makes no symbolic links"; \
  ASSERT_EQ(planted.error, 0)

TEST(Win32FileOpenBeneath, OpensInsideAndRefusesEveryLinkOnTheWay) {
  PLANT_OR_SKIP(planted);
  const Utf8String base = planted.dir.Path("base");
  // The "w+b" rows could do the most damage. "made/new.dat" has to create its folder, but
  // "linked/deeper/new.dat" must not create one through the link, and following "real/link.dat"
  // would empty the file outside.
  struct Case {
    const char* relative;
    const char* mode;
    bool opens;
  } cases[] = {
      {"real/kept.dat", "r+b", true},         {"real\\kept.dat", "rb", true},
      {"made/new.dat", "w+b", true},          {"linked/secret", "r+b", false},
      {"linked/new.dat", "w+b", false},       {"linked/deeper/new.dat", "w+b", false},
      {"real/link.dat", "r+b", false},        {"real/link.dat", "w+b", false},
      {"real/../real/kept.dat", "rb", false},
  };
  for (const Case& c : cases) {
    ErrorCodeStack::Clear();
    Win32File file;
    EXPECT_EQ(file.OpenBeneath(base, Utf8String(c.relative), c.mode), c.opens) << c.relative;
    // A path with ".." is refused for its text and not for a link, so the link error is not
    // expected of it.
    if (!c.opens && std::string(c.relative).find("..") == std::string::npos) {
      EXPECT_EQ(Codes(), (ErrorCodeList{platform::ERROR_CANT_RESOLVE_FILENAME, ERR_WIN32_ERROR}))
          << c.relative;
    }
  }
  // A refusal could still come after something was created or emptied through the link, so the
  // folder outside is examined too.
  EXPECT_EQ(ReadText(planted.outside.Native("secret")), "outside");
  EXPECT_FALSE(Exists(planted.outside.Native("new.dat")));
  EXPECT_FALSE(Exists(planted.outside.Native("deeper")));
  EXPECT_TRUE(Exists(planted.dir.Native("base/made/new.dat")));
}

TEST(FileUtilCopyBeneath, CopiesInsideReplacesALinkAndRefusesALinkedFolder) {
  PLANT_OR_SKIP(planted);
  WriteText(planted.dir.Native("source"), "copied");
  const Utf8String base = planted.dir.Path("base");
  // Neither new nor new/a exists yet; the copy has to make both.
  EXPECT_TRUE(FileUtil::CopyBeneath(planted.dir.Path("source"), base, Utf8String("new/a/copy")));
  EXPECT_EQ(ReadText(planted.dir.Native("base/new/a/copy")), "copied");
  // A link standing at the destination is replaced by the copy, never written through.
  EXPECT_TRUE(FileUtil::CopyBeneath(planted.dir.Path("source"), base, Utf8String("real/link.dat")));
  EXPECT_EQ(ReadText(planted.dir.Native("base/real/link.dat")), "copied");
  EXPECT_EQ(ReadText(planted.outside.Native("secret")), "outside");
  ErrorCodeStack::Clear();
  // A link as the last part is replaced, but one that stands for a folder on the way is refused,
  // because going through it would replace the file outside.
  EXPECT_FALSE(
      FileUtil::CopyBeneath(planted.dir.Path("source"), base, Utf8String("linked/secret")));
  EXPECT_EQ(Codes(), (ErrorCodeList{platform::ERROR_CANT_RESOLVE_FILENAME, ERR_WIN32_ERROR}));
  EXPECT_EQ(ReadText(planted.outside.Native("secret")), "outside");
  // Nothing but the copies is left behind: no temporary file.
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(Utf8Path(planted.dir.Native("base/new/a"))),
                    std::filesystem::directory_iterator()),
      1);
}

}  // namespace
}  // namespace orvyn::foundation::testing
