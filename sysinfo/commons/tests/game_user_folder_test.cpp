/*
 * Checks the join as text alone, with no folder on disk.
 */
#include "sysinfo/commons/game_user_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace orvyn::sysinfo {
namespace {

TEST(GameUserFolderUnder, JoinsWithOneSeparatorOfTheSystem) {
  // The expected paths use the running system's separator, so the same cases hold on each system.
  const std::u16string s(1, PathSeparator());
  const struct {
    std::u16string documents;
    std::u16string folder;
  } cases[] = {
      {u"/home/p/Documents", u"/home/p/Documents" + s + u"My Games" + s + u"HALCYON - Tidewake"},
      {u"/home/p/Documents/", u"/home/p/Documents/My Games" + s + u"HALCYON - Tidewake"},
      {u"C:\\Users\\p\\Documents\\",
       u"C:\\Users\\p\\Documents\\My Games" + s + u"HALCYON - Tidewake"},
  };
  // A Documents folder ending in either slash keeps it, even where the system uses the other one.
  for (const auto& c : cases)
    EXPECT_EQ(GameUserFolderUnder(c.documents), c.folder);
}

}  // namespace
}  // namespace orvyn::sysinfo
