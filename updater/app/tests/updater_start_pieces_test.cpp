/*
 * Checks what the updater needs before and around its window: the configuration files in the
 * user's folder, the texts built from the sheets, and the error codes listed in its boxes. The
 * configuration tests work in a scratch folder and read back what was written. The message tests
 * load the sheets first, since the composing functions take only message ids. Error codes wait in
 * state outside the test objects, so the tests that use them clear it before and after.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/errors/error_code_stack.h"
#include "platform/core/wide_text.h"
#include "sheets/macro/message_argument.h"
#include "updater/app/updater_configs.h"
#include "updater/app/updater_messages.h"
#include "updater/app/updater_window.h"
#include "updater/core/pending_errors.h"
#include "updater/core/tests/scratch_folder.h"
#include "updater/core/updater_codes.h"

namespace orvyn::updater {
namespace {

using testing::ScratchFolder;

std::u16string Wide(const std::string& text) {
  return platform::Utf8ToUtf16(text);
}

TEST(UpdaterConfigs, AMissingBootConfigurationIsWrittenWithTheDetectedLanguage) {
  ScratchFolder user;
  UpdaterConfigs configs;
  // Ends in a backslash, while the paths expected below have a single slash there: the separator
  // is converted and not doubled.
  std::u16string userPath = Wide(user.Path() + "\\");
  ASSERT_TRUE(configs.BuildConfigFilePaths(userPath));
  EXPECT_EQ(configs.GetBootConfigPath(), Wide(user.Path() + "/ORVYN_BOOT.cfg"));
  EXPECT_EQ(configs.GetGameConfigPath(), Wide(user.Path() + "/ORVYN.cfg"));
  foundation::ErrorCodeStack::Clear();
  // The argument is the detected language and -1 means no switch. With no file present, 2 is
  // written to a new one, which the second object below then reads.
  EXPECT_EQ(configs.LoadBootConfig(2), -1);
  // The missing file is no failure: nothing of it waits for a later box.
  EXPECT_TRUE(foundation::ErrorCodeStack::IsEmpty());
  ASSERT_TRUE(user.Exists("ORVYN_BOOT.cfg"));
  EXPECT_NE(user.Read("ORVYN_BOOT.cfg").find("Language\t2"), std::string::npos);
  EXPECT_FALSE(user.Exists("ORVYN.cfg"));

  UpdaterConfigs again;
  ASSERT_TRUE(again.BuildConfigFilePaths(userPath));
  EXPECT_EQ(again.LoadBootConfig(2), -1);  // the same language: no switch
  EXPECT_EQ(again.LoadBootConfig(1), 2);   // the file's language wins over the detected one
}

TEST(UpdaterConfigs, EachConfigurationHasItsKeyTableAndStoreWhenAskedFor) {
  UpdaterConfigs configs;
  const struct {
    const char* name;
    foundation::ConfigFile* config;
  } cases[] = {
      {"boot", &configs.GetBootConfig()},
      {"boot debug", &configs.GetBootDebugConfig()},
      {"game", &configs.GetGameConfig()},
      {"developer", &configs.GetDevConfig()},
  };
  for (const auto& c : cases) {
    EXPECT_NE(c.config->GetStore(), nullptr) << c.name;
    // A store and slots alone do not show that the key table was applied, so the entries with a
    // type are counted and at least one is required.
    uint32_t typed = 0;
    for (uint32_t key = 0; key < c.config->GetSlotCount(); ++key)
      typed += c.config->GetEntry(key).IsTyped() ? 1 : 0;
    EXPECT_GT(typed, 0u) << c.name;
  }
  // Asked for again, each is the same object.
  EXPECT_EQ(&configs.GetGameConfig(), cases[2].config);
  EXPECT_EQ(&configs.GetDevConfig(), cases[3].config);
}

TEST(UpdaterConfigs, AUserFolderTooLongForThePathsFails) {
  UpdaterConfigs configs;
  // The folder alone is 256 characters long, before any file name is added.
  std::u16string userPath = u"/" + std::u16string(255, u'u');
  EXPECT_FALSE(configs.BuildConfigFilePaths(userPath));
}

class UpdaterMessagesTest : public ::testing::Test {
 protected:
  UpdaterMessagesTest() { m_sheets.Load(1); }
  UpdaterSheets m_sheets;
};

TEST_F(UpdaterMessagesTest, BoxesTitleAndRowsComeFromTheSheets) {
  SheetBoxText box =
      ComposeMessageBox(MSG_LAUNCH_THROUGH_BOOT, MSG_UPDATER_CAPTION, nullptr, nullptr);
  EXPECT_EQ(box.text, "Unable to launch application. Launch using the orvynboot.exe file.");
  EXPECT_EQ(box.caption, "ORVYN Updater");
  sheets::MessageArgumentList version;
  version.AppendText(foundation::Utf8String("2019.01.01.0000.0000"));
  std::u16string title;
  EXPECT_GT(FormatSheetText(title, 128, MSG_WINDOW_TITLE, &version), 0);
  EXPECT_EQ(title, u"ORVYN Updater Ver. 2019.01.01.0000.0000");
  std::u16string cut;
  // The limit includes one place that is not filled with text: 6 leaves five characters, and the
  // result is the length after the cut.
  EXPECT_EQ(FormatSheetText(cut, 6, MSG_WINDOW_TITLE, &version), 5);
  EXPECT_EQ(cut, u"ORVYN");
}

TEST_F(UpdaterMessagesTest, AnErrorBoxListsTheThreadsCodes) {
  foundation::ErrorCodeStack::Clear();
  foundation::ErrorCodeStack::Push(ERR_UPDATER_CONFIG_PATHS);
  SheetBoxText box = ComposeErrorBox({ERR_MSG_FILE_ACCESS}, ERR_MSG_FILE_ACCESS,
                                     MSG_UPDATER_CAPTION, nullptr, nullptr, "/d/list");
  EXPECT_NE(box.text.find("File access failed during version update."), std::string::npos);
  EXPECT_NE(box.text.find("[30206]"), std::string::npos);
  // The last argument becomes the final line of the box. Its text and the line break before it
  // make 8 characters.
  EXPECT_EQ(box.text.substr(box.text.size() - 8), "\n/d/list");
  EXPECT_EQ(box.caption, "ORVYN Updater");
  foundation::ErrorCodeStack::Clear();
}

// Each box of the window thread lists the codes of its own failure: a start-up box's code, or one
// an earlier box showed, is not listed again by the next one.
TEST_F(UpdaterMessagesTest, EachErrorBoxListsItsOwnFailureOnly) {
  std::vector<std::string> shown;
  UpdaterWindowContext context;
  // Stands in for the real box: it records the text and answers at once, so the test waits for
  // nobody.
  context.boxes = [&](const SheetBoxText& box, int, int, uint32_t, platform::WindowHandle) {
    shown.push_back(box.text);
    return IDOK;
  };
  SetUpdaterWindowContext(&context);
  foundation::ErrorCodeStack::Clear();
  ClearPendingErrorCodes();

  foundation::ErrorCodeStack::Push(ERR_MSG_UPDATE_FAILED);
  ShowSheetErrorBox(ERR_MSG_UPDATE_FAILED, MSG_UPDATER_CAPTION, nullptr, nullptr,
                    platform::NULL_WINDOW, MB_OK, nullptr);
  // The second failure comes through the pending list, while the first was pushed on the thread's
  // stack, so both sources are covered.
  AppendPendingErrorCodes({ERR_UPDATER_GAME_VERSION_WRITE});
  ShowSheetErrorBox(ERR_MSG_UPDATE_FAILED_LIST, MSG_TASK_ERROR_CAPTION, nullptr, nullptr,
                    platform::NULL_WINDOW, MB_OK, nullptr);
  ClearPendingErrorCodes();
  // The context is a local object, so its address is withdrawn before the test ends.
  SetUpdaterWindowContext(nullptr);

  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("[11005]"), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find("[30207]"), std::string::npos) << shown[1];
  // The first box must have used up its code; had it stayed on the stack, 11005 would be listed
  // here again.
  EXPECT_EQ(shown[1].find("11005"), std::string::npos) << shown[1];
}

}  // namespace
}  // namespace orvyn::updater
