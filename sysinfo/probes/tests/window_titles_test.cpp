#include "sysinfo/probes/window_titles.h"
#include "sysinfo/testing/text_of.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvyn::sysinfo {
namespace {

using testing::Text;

TEST(VisibleWindowTitles, OnlyVisibleUnownedTitledApplicationWindows) {
  using platform::TopLevelWindow;
  std::string longTitle(300, 'a');
  std::vector<TopLevelWindow> windows = {
      {"Editor", "Editor", true, true, false},
      {"Hidden", "Editor", false, true, false},
      {"Disabled", "Editor", true, false, false},
      {"Owned dialog", "Editor", true, true, true},
      {"", "Untitled", true, true, false},
      {"Panel", platform::TASKBAR_WINDOW_CLASS, true, true, false},
      {"Desktop", platform::DESKTOP_WINDOW_CLASS, true, true, false},
      {longTitle, "Long", true, true, false},
  };
  auto titles = VisibleWindowTitles(windows);
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(Text(titles[0]), "Editor");
  EXPECT_EQ(Text(titles[1]), std::string(259, 'a'));
}

}  // namespace
}  // namespace orvyn::sysinfo
