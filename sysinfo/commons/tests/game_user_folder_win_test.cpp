// On Windows the Documents folder is the system's known folder: a test cannot move it without
// moving it for every program of the user, so these read it as it is and change nothing in it.
#include "sysinfo/commons/game_user_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/text/utf8_string.h"
#include "platform/system/known_folders.h"

namespace orvyn::sysinfo {
namespace {

TEST(GetGameUserFolder, GivesThePathUnderTheSystemsDocumentsAndTellsWhetherItIsAFolder) {
  const auto documents = platform::GetDocumentsFolder();
  ASSERT_TRUE(documents);
  std::u16string wideDocuments;
  foundation::Utf8String(documents->c_str()).ToWideString(wideDocuments);
  const std::u16string expected = GameUserFolderUnder(wideDocuments);

  std::u16string path;
  const bool isFolder = GetGameUserFolder(path);
  EXPECT_EQ(path, expected);
  EXPECT_NE(path.find(u"\\My Games\\HALCYON - Tidewake"), std::u16string::npos);
  EXPECT_EQ(isFolder, std::filesystem::is_directory(std::filesystem::path(expected)));
}

}  // namespace
}  // namespace orvyn::sysinfo
