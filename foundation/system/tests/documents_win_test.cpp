// Where the Documents folder comes from on Windows: the system's known folder.
#include <gtest/gtest.h>

#include <string>

#include "foundation/system/path_provider.h"
#include "foundation/system/updater_system.h"
#include "foundation/text/utf8_string.h"
#include "platform/system/known_folders.h"

namespace orvyn::foundation {
namespace {

std::string N(const std::u16string& wide) {
  return Utf8String(wide).CStr();
}

// The known folder without its trailing separator, in forward slashes.
std::string KnownDocuments() {
  auto documents = platform::GetDocumentsFolder();
  // A fatal ASSERT cannot be used in a function that returns a value. A missing folder therefore
  // becomes an empty text, which the tests stop on with their own ASSERT_FALSE.
  EXPECT_TRUE(documents);
  std::string folder = documents.value_or("");
  for (char& c : folder) {
    if (c == '\\')
      c = '/';
  }
  // The separators are already unified, so testing for '/' is enough.
  while (!folder.empty() && folder.back() == '/')
    folder.pop_back();
  return folder;
}

TEST(PathProviderTest, UserFoldersUnderTheKnownDocumentsFolder) {
  const std::string documents = KnownDocuments();
  ASSERT_FALSE(documents.empty());
  PathProvider provider;
  std::u16string out;
  ASSERT_EQ(provider.GetUserFolder(out), 0);
  std::string user = N(out);
  // Both sides are brought to '/' before they are compared, so this test does not pin which
  // separator GetUserFolder returns.
  for (char& c : user) {
    if (c == '\\')
      c = '/';
  }
  EXPECT_EQ(user, documents + "/My Games/HALCYON - Tidewake");
}

TEST(UpdaterSystemTest, DocumentsFolderIsTheKnownOneInForwardSlashes) {
  const std::string documents = KnownDocuments();
  ASSERT_FALSE(documents.empty());
  std::u16string out;
  ASSERT_EQ(GetDocumentsFolder(out), 0);
  EXPECT_EQ(N(out), documents);
  Utf8String text;
  ASSERT_TRUE(GetMyGamesFolder(text, false));
  // Only the tail is looked for, because GetMyGamesFolder keeps the separators of the system's
  // folder and adds its own part with '/'. The whole text is printed on failure.
  EXPECT_NE(std::string(text.CStr()).find("My Games/HALCYON"), std::string::npos) << text.CStr();
}

}  // namespace
}  // namespace orvyn::foundation
