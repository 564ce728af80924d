/*
 * Checks IsAbsolutePath by the Windows rule, which wants a drive with its root or a network share.
 */
#include <gtest/gtest.h>

#include "tools/gameclient/client_paths.h"

namespace orvyn::tools {
namespace {

TEST(ClientPathsTest, OnlyADrivesRootOrAShareIsAbsolute) {
  struct Case {
    const char* path;
    bool absolute;
  };
  // "C:relative" depends on the drive's current folder and "\Users\me" on the current drive, so
  // neither is absolute.
  const Case cases[] = {
      {"C:\\Users\\me\\Documents\\My Games", true},
      {"d:/games", true},
      {"\\\\server\\share\\My Games", true},
      {"C:relative", false},
      {"\\Users\\me", false},
      {"/home/user", false},
      {"\\\\\\server", false},
      {"My Games", false},
      {"1:\\x", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
}

}  // namespace
}  // namespace orvyn::tools
