// The ends of a version check that a live server cannot play on demand: a time-out, a cancel, and
// calls while a request still runs; over the scripted HTTP platform.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "net/http/http_errors.h"
#include "net/http/http_session.h"
#include "patch/client/patch_client_errors.h"
#include "patch/client/version_check_request.h"
#include "platform/http/fake_http_backend.h"

namespace orvyn::patch {
namespace {

namespace Errors = foundation::ErrorCodeStack;

// The whole stack as a vector, so that a comparison also fails on a code that was not expected.
std::vector<int> StackCodes() {
  foundation::ErrorCodeList list;
  Errors::CopyToList(list);
  return std::vector<int>(list.begin(), list.end());
}

class VersionCheckExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session.Open({"agent", "", ""}));
    query.platform = "win32";
    query.urlSegment = "http";
    query.repository = "r_game";
    query.version = "v1";
    query.postBody = "body";
  }
  void TearDown() override { session.Close(); }

  // Sends the boot or the game check; the exchange it used.
  VersionCheckExchange& Send(bool game) {
    // The two Send methods take different arguments and are not virtual, so the choice is made
    // here; the tests then work on the shared base class.
    if (game) {
      EXPECT_TRUE(gameCheck.Send(Utf8String("sid"), query));
      return gameCheck;
    }
    EXPECT_TRUE(bootCheck.Send(query));
    return bootCheck;
  }

  // The order of these members matters: the session is built from the fake and the checks from the
  // session. Destruction runs backwards, so each check can still release its request through a
  // session that exists.
  std::shared_ptr<platform::FakeHttpBackend> fake = std::make_shared<platform::FakeHttpBackend>();
  net::HttpSession session{fake};
  PatchEndpoint endpoint{Utf8String("https"), Utf8String("example.test"), 443, Utf8String()};
  // A time query of 0 keeps the time out of the URL, so this check never reads the clock.
  BootVersionCheckRequest bootCheck{session, endpoint, 0};
  GameVersionCheckRequest gameCheck{session, endpoint};
  VersionCheckQuery query;
};

TEST_F(VersionCheckExchangeTest, TimeOutAndCancelEndings) {
  using Play = std::function<void(VersionCheckExchange&)>;
  const Play timeOut = [this](VersionCheckExchange&) {
    fake->RequestError(fake->LastRequest(), platform::HTTP_API_READ_DATA,
                       platform::HTTP_ERROR_TIMEOUT);
  };
  const Play cancel = [](VersionCheckExchange& check) { check.Cancel(); };
  struct Case {
    const char* name;
    bool game;
    Play play;
    int last;  // the newest code afterwards; 0: an empty stack
  };
  const Case cases[] = {
      {"boot time-out", false, timeOut, ERR_BOOT_CHECK_TIMEOUT},
      {"game time-out", true, timeOut, ERR_GAME_CHECK_TIMEOUT},
      {"boot cancel", false, cancel, 0},
      {"game cancel", true, cancel, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VersionCheckExchange& check = Send(c.game);
    c.play(check);
    // The passes are bounded, so a request that never ends fails the assertion below instead of
    // hanging the test.
    for (int pass = 0; pass < 10 && check.IsBusy(); ++pass)
      session.Pump();
    ASSERT_FALSE(check.IsBusy());
    // With the stack emptied here, the codes checked below are those that TakeResult itself
    // brings, the request's own included.
    Errors::Clear();
    VersionCheckResult result;
    EXPECT_FALSE(check.TakeResult(result));
    if (c.last == 0) {
      EXPECT_TRUE(Errors::IsEmpty()) << ::testing::PrintToString(StackCodes());
    } else {
      // The network's code stays on the stack and the check's own code is pushed after it, which
      // is why Last names the check.
      EXPECT_TRUE(Errors::Contains(net::ERR_HTTP_TIMEOUT));
      EXPECT_EQ(Errors::Last(), c.last);
    }
  }
}

TEST_F(VersionCheckExchangeTest, CallsWhileARequestRunsAreRefused) {
  struct Case {
    bool game;
    int busy;
  };
  for (const Case c : {Case{false, ERR_BOOT_CHECK_BUSY}, Case{true, ERR_GAME_CHECK_BUSY}}) {
    SCOPED_TRACE(c.game ? "game" : "boot");
    VersionCheckExchange& check = Send(c.game);
    // The count before the refused calls; the comparison below shows that the second Send never
    // reached the backend.
    const int sends = fake->CountCalls("SendRequest");
    VersionCheckResult result;
    Errors::Clear();
    EXPECT_FALSE(check.TakeResult(result));
    EXPECT_EQ(StackCodes(), std::vector<int>{c.busy});
    // A second send neither replaces the running request nor the body it sends from.
    query.postBody = "other";
    // BeginRequest clears the stack before it tests for a running request, so the code left by
    // TakeResult is gone and exactly one busy code is expected again.
    EXPECT_FALSE(c.game ? gameCheck.Send(Utf8String("sid"), query) : bootCheck.Send(query));
    EXPECT_EQ(StackCodes(), std::vector<int>{c.busy});
    EXPECT_EQ(fake->CountCalls("SendRequest"), sends);
    // In the boot row the game check has not sent yet and its body is empty. In the game row it is
    // the hash line plus a line end, since the query lists no expansion versions.
    EXPECT_EQ(gameCheck.GetPostBody(), c.game ? "body\n" : "");
    // The request is ended and the text put back before the next row; otherwise the game check
    // would start with "other" as its body.
    check.Cancel();
    for (int pass = 0; pass < 10 && check.IsBusy(); ++pass)
      session.Pump();
    query.postBody = "body";
  }
}

TEST(VersionCheckTimeQuery, UtcMinuteRoundedDownToItsTens) {
  struct Case {
    std::int64_t seconds;
    const char* text;
  } cases[] = {
      {0, "1970-01-01-00-00"},
      {1767225599, "2025-12-31-23-50"},  // the last second of 2025
      {1709210079, "2024-02-29-12-30"},  // 12:34:39 on a leap day
      {1709210400, "2024-02-29-12-40"},  // on the tens
      {-1, "1969-12-31-23-50"},
  };
  // The row for -1 proves that times before 1970 round down as well: one second before midnight is
  // 23:59:59 of the previous day, and 59 minutes become 50.
  for (const Case& c : cases)
    EXPECT_EQ(FormatTimeQueryText(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace orvyn::patch
