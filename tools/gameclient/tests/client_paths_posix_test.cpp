/*
 * Checks IsAbsolutePath by the POSIX rule, where a path is absolute when it starts at the root.
 */
#include <gtest/gtest.h>

#include "tools/gameclient/client_paths.h"

namespace orvyn::tools {
namespace {

TEST(ClientPathsTest, OnlyPathsFromTheRootAreAbsolute) {
  struct Case {
    const char* path;
    bool absolute;
  };
  // A Windows drive path counts as relative here, and so does an empty one.
  const Case cases[] = {{"/home/user/My Games", true}, {"/", true},      {"My Games", false},
                        {"./My Games", false},         {"C:\\x", false}, {"", false}};
  for (const Case& c : cases)
    EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
}

}  // namespace
}  // namespace orvyn::tools
