// Where the tool's pickers open when the player has no Documents folder.
#include <string>
#include <vector>

#include "configbackup/app/tests/archive_picker_fixture.h"

namespace orvyn::configbackup::testing {
namespace {

TEST_F(ArchivePickerTest, WithoutADocumentsFolderThePickerStartsAtHome) {
  ScreenArchivePicker picker;
  picker.PickArchive(platform::NULL_WINDOW, PickerMode::Open, u"Open");
  EXPECT_EQ(m_presenter.startFolders, std::vector<std::string>{m_temp.Root()});
}

}  // namespace
}  // namespace orvyn::configbackup::testing
