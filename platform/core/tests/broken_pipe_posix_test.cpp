/*
 * Checks that ignoring the broken-pipe signal replaces only the default action, and that a handler
 * the program installed itself stays in place.
 */
#include "platform/core/broken_pipe.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace orvyn::platform {
namespace {

void ProgramsOwnHandler(int) {}

TEST(BrokenPipeSignal, DefaultBecomesIgnoredAndAProgramsHandlerStays) {
  // The action for SIGPIPE belongs to the whole process, so the one found here is put back after
  // the loop.
  struct sigaction saved {};
  ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &saved), 0);
  struct Case {
    void (*before)(int);
    void (*after)(int);
  } cases[] = {
      {SIG_DFL, SIG_IGN},
      {SIG_IGN, SIG_IGN},
      {ProgramsOwnHandler, ProgramsOwnHandler},
  };
  for (const Case& c : cases) {
    ::signal(SIGPIPE, c.before);
    IgnoreBrokenPipeSignal();
    // Repeated to show that a second call changes nothing.
    IgnoreBrokenPipeSignal();
    struct sigaction now {};
    ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, c.after);
  }
  ::sigaction(SIGPIPE, &saved, nullptr);
}

}  // namespace
}  // namespace orvyn::platform
