// Where the Documents folder comes from on POSIX: the XDG setting.
#include <gtest/gtest.h>

#include <string>

#include "foundation/system/path_provider.h"
#include "foundation/system/updater_system.h"
#include "foundation/text/utf8_string.h"
#include "testsupport/scoped_env.h"

namespace orvyn::foundation {
namespace {

using testsupport::ScopedEnv;

std::string N(const std::u16string& wide) {
  return Utf8String(wide).CStr();
}

TEST(PathProviderTest, UserFoldersUnderDocuments) {
  // The value ends in '/', yet the expected paths below have a single separator before "My Games".
  ScopedEnv documents("XDG_DOCUMENTS_DIR", "/home/p/Docs/");
  PathProvider provider;
  std::u16string out;
  ASSERT_EQ(provider.GetUserFolder(out), 0);
  EXPECT_EQ(N(out), "/home/p/Docs/My Games/HALCYON - Tidewake");
  ASSERT_EQ(provider.GetUserFolderByKind(out, 1), 0);
  EXPECT_EQ(N(out), "/home/p/Docs/My Games");
  // Kind 3 selects title folder 1, the Beta name, since the index is the kind less 2.
  ASSERT_EQ(provider.GetUserFolderByKind(out, 3), 0);
  EXPECT_EQ(N(out), "/home/p/Docs/My Games/HALCYON - Tidewake (Beta Version)");
  // The preset text shows that a refused kind, just below or just above the range 1 to 4, writes
  // nothing to the output.
  out = u"kept";
  EXPECT_EQ(provider.GetUserFolderByKind(out, 0), -1);
  EXPECT_EQ(provider.GetUserFolderByKind(out, 5), -1);
  EXPECT_EQ(N(out), "kept");
  ASSERT_EQ(provider.GetTitleFolderName(out, 3), 0);
  EXPECT_EQ(N(out), "HALCYON - Tidewake (TOLV)");
  EXPECT_EQ(provider.GetTitleFolderName(out, 4), -1);
}

TEST(UpdaterSystemTest, DocumentsAndMyGames) {
  ScopedEnv documents("XDG_DOCUMENTS_DIR", "/home/x/Documents/");
  std::u16string out;
  ASSERT_EQ(GetDocumentsFolder(out), 0);
  EXPECT_EQ(N(out), "/home/x/Documents");
  Utf8String text("not empty");
  // A text that already holds something is refused, while GetMyGamesFolder below clears the same
  // text first and so succeeds.
  EXPECT_FALSE(AssignDocumentsFolder(text));
  ASSERT_TRUE(GetMyGamesFolder(text, true));
  // The double slash is expected: this function appends "/My Games/" to the folder as the system
  // gives it, without dropping the trailing '/' as GetDocumentsFolder does.
  EXPECT_EQ(text, Utf8String("/home/x/Documents//My Games/HALCYON Beta Version"));
}

}  // namespace
}  // namespace orvyn::foundation
