/*
 * Runs the whole selection on a temporary tree that stands in for the Documents folder.
 */
#include "sysinfo/commons/ui_language.h"

#include <gtest/gtest.h>

#include "sysinfo/testing/fixture_tree.h"
#include "testsupport/scoped_env.h"

namespace orvyn::sysinfo {
namespace {

using testing::FixtureTree;

// SelectUiLanguage finds the boot configuration through the Documents folder.
TEST(SelectUiLanguage, ReadsTheGameUserFolderAndKeepsTheChoice) {
  FixtureTree tree;
  tree.Write("My Games/HALCYON - Tidewake/ORVYN_BOOT.cfg", "Language\t2\r\n");
  testsupport::ScopedEnv documents("XDG_DOCUMENTS_DIR", tree.Root());
  // Starts from a language other than the expected one, so the last check fails unless
  // SelectUiLanguage stores its choice.
  SetUiLanguage(UI_LANG_JAPANESE);
  EXPECT_EQ(SelectUiLanguage(), UI_LANG_GERMAN);
  EXPECT_EQ(GetUiLanguage(), UI_LANG_GERMAN);
}

}  // namespace
}  // namespace orvyn::sysinfo
