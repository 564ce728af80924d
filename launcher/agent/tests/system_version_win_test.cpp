/*
 * Runs the real Windows version query and checks that the agent text built from it is not empty
 * and fits a 64-byte buffer.
 */
#include <gtest/gtest.h>

#include "launcher/agent/agent_text.h"

namespace orvyn::launcher {
namespace {

TEST(AgentText, WindowsReportsItsOwnVersionForTheSystemText) {
  const SystemVersion version = ReadSystemVersion();
  EXPECT_EQ(version.platform, 2u);  // NT
  EXPECT_GE(version.major, 5u);
  const std::string agent = BuildUserAgent("2.0.0", GetLocaleName(0), MachineId{}, 64);
  EXPECT_FALSE(agent.empty());
  EXPECT_LT(agent.size(), 64u);
}

}  // namespace
}  // namespace orvyn::launcher
