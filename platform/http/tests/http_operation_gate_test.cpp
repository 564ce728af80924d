#include "platform/http/http_operation_gate.h"

#include <gtest/gtest.h>

namespace orvyn::platform {
namespace {

constexpr std::uint32_t kUntouched = 4242;

// While one operation is in flight a second one never reaches its buffers or the system.
TEST(HttpOperationGate, ASecondOperationWhileOneIsInFlightIsRefused) {
  HttpOperationGate gate;
  ASSERT_TRUE(gate.Start([] {}, [] { return 0u; }, [] { return false; }));
  EXPECT_TRUE(gate.Busy());

  bool prepared = false;
  bool started = false;
  HttpSetLastError(kUntouched);
  EXPECT_FALSE(gate.Start([&] { prepared = true; },
                          [&] {
                            started = true;
                            return 0u;
                          },
                          [] { return false; }));
  EXPECT_EQ(HttpGetLastError(), HTTP_ERROR_INCORRECT_HANDLE_STATE);
  EXPECT_FALSE(prepared);
  EXPECT_FALSE(started);
  EXPECT_FALSE(gate.Claim());  // a head look-up, too
  EXPECT_TRUE(gate.Busy());    // the refusals left the first operation in flight

  gate.Release();  // its completion
  EXPECT_TRUE(gate.Start([&] { prepared = true; }, [] { return 0u; }, [] { return false; }));
  EXPECT_TRUE(prepared);
}

// A start the system refuses: the caller hears of a failure exactly once, either as the call's
// own failure or, when the request already reported it from inside the call (a server whose
// certificate failed the check while the send went out on an open connection), only from that
// notification.
TEST(HttpOperationGate, ARefusedStartIsOneFailure) {
  const struct {
    std::uint32_t refused;  // 0: the system took it
    bool reported;          // the failure was already told from inside the call
    bool started;
    std::uint32_t lastError;
    bool busy;
  } cases[] = {
      {0, false, true, kUntouched, true},
      {HTTP_ERROR_CONNECTION_ERROR, false, false, HTTP_ERROR_CONNECTION_ERROR, false},
      {HTTP_ERROR_OPERATION_CANCELLED, true, true, kUntouched, false},
      {HTTP_ERROR_INCORRECT_HANDLE_STATE, true, true, kUntouched, false},
  };
  for (const auto& c : cases) {
    HttpOperationGate gate;
    HttpSetLastError(kUntouched);
    EXPECT_EQ(gate.Start([] {}, [&] { return c.refused; }, [&] { return c.reported; }), c.started)
        << c.refused << " " << c.reported;
    EXPECT_EQ(HttpGetLastError(), c.lastError) << c.refused << " " << c.reported;
    EXPECT_EQ(gate.Busy(), c.busy) << c.refused << " " << c.reported;
  }
}

}  // namespace
}  // namespace orvyn::platform
