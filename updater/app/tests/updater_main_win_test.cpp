// What the updater asks of Windows that Wine does not show: the message filter that lets its
// caller's WM_COPYDATA reach it when it runs elevated, set at the start and taken out at the end.
#include <gtest/gtest.h>

#include "platform/core/system_call_log.h"
#include "platform/ui/messages.h"
#include "updater/app/updater_main.h"

namespace orvyn::updater {
namespace {

constexpr uint64_t kFilterAdd = 1;
constexpr uint64_t kFilterRemove = 2;

// A start without its arguments ends at its first box, after the filter was set.
TEST(UpdaterMain, TheMessageFilterLetsTheCallerInAndIsTakenOutAtTheEnd) {
  UpdaterPlatform seams;
  int boxes = 0;
  seams.boxes = [&](const SheetBoxText&, int, int, uint32_t, platform::WindowHandle) {
    ++boxes;
    return 1;
  };
  platform::SystemCallLog log;
  EXPECT_EQ(UpdaterMain({"orvynupdater.exe"}, seams), -1);
  EXPECT_GE(boxes, 1);
  EXPECT_EQ(log.CallsOf("ChangeWindowMessageFilter"),
            (std::vector<platform::SystemCall>{
                {"ChangeWindowMessageFilter", {platform::WM_COPYDATA, kFilterAdd}},
                {"ChangeWindowMessageFilter", {platform::WM_COPYDATA, kFilterRemove}}}));
}

}  // namespace
}  // namespace orvyn::updater
