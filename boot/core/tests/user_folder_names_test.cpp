// The boot program's work with a user folder named as players name theirs: accented, which a
// Western code page holds, and Japanese with a blank, which only a Japanese one holds (elsewhere
// the folder is passed by its short form).
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

#include "boot/core/boot_setup.h"
#include "boot/core/boot_start_lines.h"
#include "foundation/args/encoded_arguments.h"
#include "platform/core/clock.h"
#include "platform/core/wide_text.h"
#include "suite/startup/user_path_argument.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"

namespace orvyn::boot {
namespace {

const char* const FOLDER_NAMES[] = {
    "Jos\xC3\xA9",
    "\xE3\x83\xA6\xE3\x83\xBC\xE3\x82\xB6\xE3\x83\xBC "
    "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80",
};

// What the updater and the launcher read from their start values names the folder the boot
// program works in, never a look-alike beside it.
TEST(UserFolderNames, TheUpdaterAndTheLauncherAreGivenTheSameFolder) {
  for (const char* name : FOLDER_NAMES) {
    SCOPED_TRACE(name);
    testsupport::TempFolder user(name);
    user.Write("marker", "here");
    const std::u16string folder = platform::Utf8ToUtf16(user.Root());
    platform::ManualClock clock(1000);
    UpdaterStartValues values;
    values.bootProgramPath = u"C:/HALCYON/boot/orvynboot.exe";
    values.userPath = folder;
    const std::tm now{};
    for (const std::string& encoded :
         {EncodeUpdaterArguments(values, clock), EncodeLauncherArguments(now, folder, clock)}) {
      foundation::EncodedArguments decoded(clock);
      ASSERT_TRUE(decoded.Decode(encoded));
      const std::optional<std::u16string> read =
          suite::ReadUserPathArgument(decoded.Get("UserPath"));
      ASSERT_TRUE(read.has_value());
      EXPECT_TRUE(testsupport::Exists(platform::Utf16ToUtf8(*read) + "/marker"));
    }
  }
}

// The installer's language reaches the boot configuration from any user folder.
TEST(UserFolderNames, TheInstallersLanguageIsTakenFromTheFolder) {
  for (const char* name : FOLDER_NAMES) {
    SCOPED_TRACE(name);
    testsupport::TempFolder user(name);
    user.Write("lang.bin", "2");
    BootPaths paths;
    paths.userPath = platform::Utf8ToUtf16(user.Root());
    paths.bootConfigPath = platform::Utf8ToUtf16(user.Path("ORVYN_BOOT.cfg"));
    BootConfigs configs;
    int32_t language = 1;
    EXPECT_TRUE(ApplyLanguageHandoff(configs.Boot(), paths, language));
    EXPECT_EQ(language, 2);
    EXPECT_FALSE(testsupport::Exists(user.Path("lang.bin")));
    EXPECT_TRUE(testsupport::Exists(user.Path("ORVYN_BOOT.cfg")));
  }
}

}  // namespace
}  // namespace orvyn::boot
