// Where the tool's pickers open: in the player's own folders, never in the working folder of
// whoever started the tool.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "configbackup/app/platform_tool_seams.h"
#include "platform/dialogs/dialog_presenter.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"

namespace orvyn::configbackup {
namespace {

// Answers each picker with the next path and keeps the folder it was asked to start in.
class RecordingPresenter final : public platform::DialogPresenter {
 public:
  int ShowBox(const platform::BoxContent&) override { return 0; }
  std::optional<std::string> ShowFilePicker(const platform::FilePickerRequest& request) override {
    startFolders.push_back(request.initialFolder);
    presetNames.push_back(request.presetName);
    if (answers.empty())
      return std::nullopt;
    std::optional<std::string> answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }

  std::vector<std::optional<std::string>> answers;
  std::vector<std::string> startFolders;
  std::vector<std::string> presetNames;
};

class ArchivePickerTest : public ::testing::Test {
 protected:
  std::string Home() const { return m_temp.Root(); }
  std::string Documents() const { return m_temp.Root() + "/Documents"; }

  testsupport::TempFolder m_temp{"orvyn-picker"};
  testsupport::ScopedEnv m_home{"HOME", m_temp.Root()};
  testsupport::ScopedEnv m_documents{"XDG_DOCUMENTS_DIR", nullptr};
  testsupport::ScopedEnv m_config{"XDG_CONFIG_HOME", m_temp.Root() + "/.config"};
  RecordingPresenter m_presenter;
  platform::ScopedDialogPresenter m_installed{m_presenter};
};

TEST_F(ArchivePickerTest, PickersStartInDocumentsThenInTheFolderUsedLast) {
  std::filesystem::create_directories(Documents());
  const std::string backups = Home() + "/backups";
  std::filesystem::create_directories(backups);
  m_presenter.answers = {backups + "/ORVYNconf.fea", std::nullopt, std::nullopt, std::nullopt};

  ScreenArchivePicker picker;
  EXPECT_EQ(picker.PickArchive(platform::NULL_WINDOW, PickerMode::Save, u"Save"),
            backups + "/ORVYNconf.fea");
  EXPECT_EQ(picker.PickArchive(platform::NULL_WINDOW, PickerMode::Open, u"Open"), std::nullopt);
  // A cancelled picker leaves the last folder as it was; a folder that went away is not used.
  EXPECT_EQ(picker.PickArchive(platform::NULL_WINDOW, PickerMode::Open, u"Open"), std::nullopt);
  std::filesystem::remove_all(backups);
  EXPECT_EQ(picker.PickArchive(platform::NULL_WINDOW, PickerMode::Open, u"Open"), std::nullopt);
  EXPECT_EQ(m_presenter.startFolders,
            (std::vector<std::string>{Documents(), backups, backups, Documents()}));
  EXPECT_EQ(m_presenter.presetNames.front(), "ORVYNconf.fea");
}

TEST_F(ArchivePickerTest, WithoutADocumentsFolderThePickerStartsAtHome) {
  ScreenArchivePicker picker;
  picker.PickArchive(platform::NULL_WINDOW, PickerMode::Open, u"Open");
  EXPECT_EQ(m_presenter.startFolders, std::vector<std::string>{Home()});
}

}  // namespace
}  // namespace orvyn::configbackup
