// Where the tool's pickers open: in the player's own folders, never in the working folder of
// whoever started the tool.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "configbackup/app/tests/archive_picker_fixture.h"
#include "platform/system/known_folders.h"
#include "testsupport/utf8_path.h"

namespace orvyn::configbackup::testing {
namespace {

TEST_F(ArchivePickerTest, PickersStartInDocumentsThenInTheFolderUsedLast) {
  const std::optional<std::string> documents = platform::GetDocumentsFolder();
  ASSERT_TRUE(documents.has_value());
  std::filesystem::create_directories(std::filesystem::u8path(*documents));
  const std::string backups = m_temp.Root() + "/backups";
  std::filesystem::create_directories(testsupport::Utf8Path(backups));
  m_presenter.answers = {backups + "/ORVYNconf.fea", std::nullopt, std::nullopt, std::nullopt};

  ScreenArchivePicker picker;
  EXPECT_EQ(picker.PickArchive(platform::NULL_WINDOW, PickerMode::Save, u"Save"),
            backups + "/ORVYNconf.fea");
  EXPECT_EQ(picker.PickArchive(platform::NULL_WINDOW, PickerMode::Open, u"Open"), std::nullopt);
  // A cancelled picker leaves the last folder as it was; a folder that went away is not used.
  EXPECT_EQ(picker.PickArchive(platform::NULL_WINDOW, PickerMode::Open, u"Open"), std::nullopt);
  std::filesystem::remove_all(testsupport::Utf8Path(backups));
  EXPECT_EQ(picker.PickArchive(platform::NULL_WINDOW, PickerMode::Open, u"Open"), std::nullopt);
  EXPECT_EQ(m_presenter.startFolders,
            (std::vector<std::string>{*documents, backups, backups, *documents}));
  EXPECT_EQ(m_presenter.presetNames.front(), "ORVYNconf.fea");
}

}  // namespace
}  // namespace orvyn::configbackup::testing
