// Where the tool's pickers open when the player has no Documents folder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "configbackup/app/platform_tool_seams.h"
#include "configbackup/app/tests/recording_presenter.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"

namespace orvyn::configbackup {
namespace {

TEST(ArchivePickerHome, WithoutADocumentsFolderThePickerStartsAtHome) {
  testsupport::TempFolder temp{"orvyn-picker"};
  testsupport::ScopedEnv home{"HOME", temp.Root()};
  testsupport::ScopedEnv documents{"XDG_DOCUMENTS_DIR", nullptr};
  testsupport::ScopedEnv config{"XDG_CONFIG_HOME", temp.Root() + "/.config"};
  testing::RecordingPresenter presenter;
  platform::ScopedDialogPresenter installed{presenter};

  ScreenArchivePicker picker;
  picker.PickArchive(platform::NULL_WINDOW, PickerMode::Open, u"Open");
  EXPECT_EQ(presenter.startFolders, std::vector<std::string>{temp.Root()});
}

}  // namespace
}  // namespace orvyn::configbackup
