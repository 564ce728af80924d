#pragma once
// The tool's pickers over a presenter that records where each one opened, with the player's home
// in a folder of the test's. On Linux the Documents folder follows these values; on Windows it is
// the system's own.
#include <gtest/gtest.h>

#include "configbackup/app/platform_tool_seams.h"
#include "configbackup/app/tests/recording_presenter.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"

namespace orvyn::configbackup::testing {

class ArchivePickerTest : public ::testing::Test {
 protected:
  testsupport::TempFolder m_temp{"orvyn-picker"};
  testsupport::ScopedEnv m_home{"HOME", m_temp.Root()};
  testsupport::ScopedEnv m_documents{"XDG_DOCUMENTS_DIR", nullptr};
  testsupport::ScopedEnv m_config{"XDG_CONFIG_HOME", m_temp.Root() + "/.config"};
  RecordingPresenter m_presenter;
  platform::ScopedDialogPresenter m_installed{m_presenter};
};

}  // namespace orvyn::configbackup::testing
