// What the launcher asks of Windows around its window's life, which Wine does not show: the
// message filter that lets an elevated updater's reports through, and the timer period.
#include <gtest/gtest.h>

#include "launcher/startup/tests/startup_fixture.h"
#include "platform/core/system_call_log.h"
#include "platform/ui/messages.h"

namespace orvyn::launcher {
namespace {

using platform::SystemCall;
using testing::StartupTest;

constexpr uint64_t kFilterAdd = 1;
constexpr uint64_t kFilterRemove = 2;

std::vector<std::string> Names(const std::vector<SystemCall>& calls) {
  std::vector<std::string> names;
  for (const SystemCall& call : calls)
    names.push_back(call.name);
  return names;
}

// Set before the window runs, undone when it has gone; a start that fails undoes them too.
TEST_F(StartupTest, TheMessageFilterAndTheTimerPeriodSpanTheWindowsLife) {
  const struct {
    const char* name;
    bool mutexFree;
    int exitCode;
  } cases[] = {{"normal run", true, 0}, {"already running", false, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_environment.mutexFree = c.mutexFree;
    platform::SystemCallLog log;
    std::vector<SystemCall> whileRunning;
    m_shell.onRun = [&] { whileRunning = log.Calls(); };
    EXPECT_EQ(Run(), c.exitCode);
    const std::vector<SystemCall> calls = log.Calls();
    ASSERT_EQ(Names(calls),
              (std::vector<std::string>{"ChangeWindowMessageFilter", "timeBeginPeriod",
                                        "ChangeWindowMessageFilter", "timeEndPeriod"}));
    EXPECT_EQ(calls[0].arguments, (std::vector<uint64_t>{platform::WM_COPYDATA, kFilterAdd}));
    EXPECT_EQ(calls[2].arguments, (std::vector<uint64_t>{platform::WM_COPYDATA, kFilterRemove}));
    ASSERT_EQ(calls[1].arguments.size(), 1u);
    EXPECT_GT(calls[1].arguments[0], 0u);
    EXPECT_EQ(calls[3].arguments, calls[1].arguments);
    if (c.exitCode == 0) {
      EXPECT_EQ(whileRunning, std::vector<SystemCall>(calls.begin(), calls.begin() + 2));
    }
  }
}

}  // namespace
}  // namespace orvyn::launcher
