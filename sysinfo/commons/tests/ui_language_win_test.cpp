// The Documents folder stays the system's here (see game_user_folder_win_test.cpp): without a boot
// configuration in it, the system's default language decides.
#include "sysinfo/commons/ui_language.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "sysinfo/commons/game_user_folder.h"

namespace orvyn::sysinfo {
namespace {

TEST(SelectUiLanguage, WithoutABootConfigurationTheSystemLanguageDecidesAndIsKept) {
  std::u16string folder;
  if (GetGameUserFolder(folder) &&
      std::filesystem::exists(std::filesystem::path(folder) / "ORVYN_BOOT.cfg"))
    GTEST_SKIP() << "this user's boot configuration decides the language";
  const UiLanguage expected = UiLanguageForLangId(::GetSystemDefaultLangID());
  SetUiLanguage(expected == UI_LANG_JAPANESE ? UI_LANG_ENGLISH : UI_LANG_JAPANESE);
  EXPECT_EQ(SelectUiLanguage(), expected);
  EXPECT_EQ(GetUiLanguage(), expected);
}

}  // namespace
}  // namespace orvyn::sysinfo
