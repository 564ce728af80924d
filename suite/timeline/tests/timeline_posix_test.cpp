/*
 * Checks that appending to a timeline file that does not exist yet creates it with mode 0600.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "suite/timeline/timeline.h"
#include "testsupport/temp_folder.h"

namespace orvyn::suite {
namespace {

namespace fs = std::filesystem;

TEST(TimelineFile, IsMadeForItsUserOnly) {
  testsupport::TempFolder folder{"orvyn-timeline"};
  const std::string path = folder.Path("timeline.txt");
  ASSERT_TRUE(AppendTimelineLine(path, 1000, "boot", "start", ""));
  // Comparing for equality makes the test fail on a bit granted to group or others as well as on
  // one the owner lacks.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace orvyn::suite
