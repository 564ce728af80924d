// Another program of the desktop sends the launcher window each of its private message numbers,
// with no wParam, a number that points nowhere, a random address and the address of an object of
// the launcher's own of the kind the message carries (and the same numbers as lParam). The window,
// made with the real procedure as start-up makes it, takes none of them: the launcher neither
// crashes, hangs, loses its window nor shows a box, and nothing reaches its worker, page or client.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "launcher/procedure/tests/procedure_fixture.h"
#include "testsupport/started_program.h"

namespace orvyn::launcher::testing {
namespace {

constexpr uint32_t STRANGER_BOUND_MS = 120000;

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
  return text;
}

// Within the user part of the address space, on no boundary a program would be given.
uint64_t RandomAddress() {
  std::random_device seed;
  std::mt19937_64 random((static_cast<uint64_t>(seed()) << 32) | seed());
  return (random() & 0x00007FFFFFFFFFF0ULL) | 0x10000ULL | 0x8ULL;
}

TEST_F(StrangerMessagesTest, AnotherProgramsPrivateMessagesChangeNothing) {
  const uint64_t random = RandomAddress();
  std::vector<std::string> argv = {ORVYN_MESSAGE_STRANGER, std::to_string(m_window)};
  for (const auto& [message, carried] : Messages()) {
    std::string item = std::to_string(message) + ":0,1234," + Hex(random);
    if (carried != nullptr)
      item += "," + Hex(reinterpret_cast<uintptr_t>(carried));
    argv.push_back(item);
  }
  testsupport::StartedProgram stranger(argv);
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
  EXPECT_EQ(*ended, 0) << "random address " << Hex(random) << "\n" << stranger.TakeOutput();
  ExpectNothingChanged();
}

}  // namespace
}  // namespace orvyn::launcher::testing
