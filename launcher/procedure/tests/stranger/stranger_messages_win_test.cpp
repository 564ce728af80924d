// Another program of the desktop sends the launcher window each of its private message numbers,
// with no wParam, a number that points nowhere, a random address and the address of an object of
// the launcher's own of the kind the message carries (and the same numbers as lParam). The window,
// made with the real procedure as start-up makes it, takes none of them: the launcher neither
// crashes, hangs, loses its window nor shows a box, and nothing reaches its worker, page or client.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "launcher/procedure/tests/procedure_fixture.h"
#include "testsupport/message_stranger.h"
#include "testsupport/started_program.h"

namespace orvyn::launcher::testing {
namespace {

constexpr uint32_t STRANGER_BOUND_MS = 120000;

TEST_F(StrangerMessagesTest, AnotherProgramsPrivateMessagesChangeNothing) {
  const uint64_t random = testsupport::RandomUserAddress();
  std::vector<testsupport::StrangerSends> sends;
  for (const auto& [message, carried] : Messages()) {
    sends.push_back({message, {0, 0x1234, random}});
    if (carried != nullptr)
      sends.back().values.push_back(reinterpret_cast<uintptr_t>(carried));
  }
  testsupport::StartedProgram stranger(testsupport::MessageStrangerCommand(m_window, sends));
  ASSERT_TRUE(stranger.Started());
  std::optional<int> ended;
  // The window's thread serves the sends while the other program makes them.
  platform::WaitWhileServing(
      [&] {
        ended = stranger.Wait(std::chrono::milliseconds(0));
        return ended.has_value();
      },
      STRANGER_BOUND_MS);
  ASSERT_TRUE(ended.has_value()) << stranger.TakeOutput();
  EXPECT_EQ(*ended, 0) << "random address " << testsupport::StrangerNumber(random) << "\n"
                       << stranger.TakeOutput();
  ExpectNothingChanged();
}

}  // namespace
}  // namespace orvyn::launcher::testing
