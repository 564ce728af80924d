/*
 * Tests which numbers a window accepts as a request of its own process. Stack variables serve as
 * requests, since only their addresses are compared, and the life of an OwnRequest plays the part
 * of the send.
 */
#include "suite/messaging/own_requests.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace orvyn::suite {
namespace {

platform::WParam NumberOf(const void* request) {
  return static_cast<platform::WParam>(reinterpret_cast<uintptr_t>(request));
}

TEST(OwnRequests, OnlyALiveRequestOfTheMessageIsTakenAndOnlyOnce) {
  int request = 0;
  int other = 0;
  const OwnRequest live(3026, &request);
  struct Case {
    uint32_t message;
    platform::WParam wParam;
    const void* taken;
    const char* what;
  };
  // The order of the rows matters, as they share one live request. The four refused lookups must
  // not use it up, and the last row gives null only because the row before it took the request.
  const Case cases[] = {
      {3026, 0, nullptr, "no pointer"},
      {3026, NumberOf(&other), nullptr, "an address the process never sent"},
      {3026, 0x1234, nullptr, "a number from anywhere"},
      {3025, NumberOf(&request), nullptr, "the request under another message"},
      {3026, NumberOf(&request), &request, "the live request"},
      {3026, NumberOf(&request), nullptr, "the same request again, answered already"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TakeOwnRequest(c.message, c.wParam), c.taken) << c.what;
}

TEST(OwnRequests, ARequestWhoseSendIsOverIsNoLongerTaken) {
  int request = 0;
  { const OwnRequest live(2028, &request); }
  EXPECT_EQ(TakeOwnRequest(2028, NumberOf(&request)), nullptr);
  // Registering the same address again makes a new entry that has not been taken, so a sender may
  // reuse a request's storage.
  const OwnRequest again(2028, &request);
  EXPECT_EQ(TakeOwnRequestAs<int>(2028, NumberOf(&request)), &request);
}

}  // namespace
}  // namespace orvyn::suite
