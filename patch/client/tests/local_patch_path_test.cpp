/*
 * Checks how a patch URL and a download folder become a local file path, and which URLs are
 * refused. Accepted URLs give the folder, "orvynpatch", the second-to-last segment, "patch" and
 * the file name. The table runs through both BuildLocalPatchPath and
 * PatchClient::MakeLocalPatchPath, which must agree; a separate test places a symbolic link on the
 * way.
 */
#include "patch/client/local_patch_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "patch/client/patch_client.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"
#include "testsupport/utf8_path.h"

namespace orvyn::patch {
namespace {

TEST(LocalPatchPathTest, NamesComeFromTheLastTwoSegments) {
  testsupport::TempFolder folder;
  struct Case {
    const char* url;
    const char* folderSuffix;  // appended to the temporary folder
    std::string expected;      // below the temporary folder; empty: refused
  };
  // The query goes before the URL is split, or the slash in "token=1/2" would make "2" the file
  // name. A trailing slash or backslash on the folder adds no second separator. Dot segments,
  // percent signs, backslashes, control characters and an empty file name are refused.
  const Case cases[] = {
      {"https://h/a/b/c/F.patch?token=1/2", "/", "/orvynpatch/c/patch/F.patch"},
      {"https://h/a/b/c/F.patch", "", "/orvynpatch/c/patch/F.patch"},
      {"http://h:80/game/4e9a232b/D2013.patch", "\\", "/orvynpatch/4e9a232b/patch/D2013.patch"},
      {"https://h/a/../F.patch", "", ""},
      {"https://h/a/./F.patch", "", ""},
      {"https://h/a/b/..", "", ""},
      {"https://h/a/b/", "", ""},
      {"https://h/a/%2e%2e/F.patch", "", ""},
      {"https://h/a/b\\c/F.patch", "", ""},
      {"https://h/a/F.patch\r\n", "", ""},
      {"F.patch", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    Utf8String out("untouched");
    const std::string base = folder.Root() + c.folderSuffix;
    const bool built = BuildLocalPatchPath(Utf8String(c.url), Utf8String(base.c_str()), out);
    EXPECT_EQ(built, !c.expected.empty());
    if (built) {
      EXPECT_EQ(std::string(out.CStr()), folder.Root() + c.expected);
    } else {
      // A refusal leaves the output as it was, while MakeLocalPatchPath reports it as an empty
      // string.
      EXPECT_STREQ(out.CStr(), "untouched");
    }
    EXPECT_EQ(
        std::string(
            PatchClient::MakeLocalPatchPath(Utf8String(c.url), Utf8String(base.c_str())).CStr()),
        c.expected.empty() ? std::string() : folder.Root() + c.expected);
  }
  Utf8String out;
  EXPECT_FALSE(BuildLocalPatchPath(Utf8String("https://h/a/b.patch"), Utf8String(""), out));
}

TEST(LocalPatchPathTest, ALinkInsideTheDownloadFolderIsRefused) {
  testsupport::TempFolder folder;
  testsupport::TempFolder elsewhere;
  // The parent must exist before a link can be made in it.
  std::filesystem::create_directories(testsupport::Utf8Path(folder / "orvynpatch"));
  std::error_code error;
  // The link stands where the URL's folder "c" would go, so following it would put the patch
  // outside the download folder.
  std::filesystem::create_directory_symlink(testsupport::Utf8Path(elsewhere.Root()),
                                            testsupport::Utf8Path(folder / "orvynpatch/c"), error);
  if (error)
    GTEST_SKIP() << "this system makes no symbolic links for this user";
  Utf8String out;
  EXPECT_FALSE(BuildLocalPatchPath(Utf8String("https://h/c/F.patch"),
                                   Utf8String(folder.Root().c_str()), out));
}

}  // namespace
}  // namespace orvyn::patch
