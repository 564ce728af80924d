#pragma once
// The window tests' dialog logic over scripted seams, in English unless a test says otherwise.
#include <gtest/gtest.h>

#include "configbackup/app/tests/screen_dialog.h"
#include "configbackup/tool/tests/fake_seams.h"
#include "sysinfo/commons/ui_language.h"

namespace orvyn::configbackup::testing {

class BackupWindowTest : public ::testing::Test, protected ScriptedActions {
 protected:
  void SetUp() override {
    if (const std::optional<std::string> why = ScreenDialog::Unavailable())
      GTEST_SKIP() << *why;
    sysinfo::SetUiLanguage(sysinfo::UI_LANG_ENGLISH);
  }
  void TearDown() override { sysinfo::SetUiLanguage(sysinfo::UI_LANG_ENGLISH); }
};

}  // namespace orvyn::configbackup::testing
