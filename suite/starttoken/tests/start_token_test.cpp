#include <gtest/gtest.h>

#include "suite/starttoken/start_token.h"

namespace orvyn::suite {
namespace {

std::tm At(int month, int day, int hour, int minute) {
  std::tm time{};
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = minute;
  return time;
}

TEST(StartToken, TheTextIsMonthDayHourMinuteWithTwoDigitsEach) {
  EXPECT_EQ(FormatStartTokenText(At(1, 2, 3, 4)), "01020304");
  EXPECT_EQ(FormatStartTokenText(At(12, 31, 23, 59)), "12312359");
}

TEST(StartToken, TheNumberIsMixedWithTheHandshakeConstant) {
  EXPECT_EQ(EncodeStartToken("01020304"), 1020304 ^ START_TOKEN_HANDSHAKE);
  EXPECT_EQ(MakeStartToken(At(12, 31, 23, 59)), 12312359 ^ START_TOKEN_HANDSHAKE);
  EXPECT_LT(START_TOKEN_HANDSHAKE, 1 << 24);
  // Text that is no number gives no token.
  EXPECT_EQ(EncodeStartToken(""), 0);
  EXPECT_EQ(EncodeStartToken("12a4"), 0);
  EXPECT_EQ(EncodeStartToken("99999999999"), 0);
}

TEST(StartToken, TheLauncherAcceptsATokenOfThisOrThePreviousMinute) {
  struct Case {
    std::tm made;
    std::tm tested;
    bool accepted;
  };
  const Case cases[] = {
      {At(5, 6, 10, 30), At(5, 6, 10, 30), true},
      {At(5, 6, 10, 30), At(5, 6, 10, 31), true},
      {At(5, 6, 10, 30), At(5, 6, 10, 32), false},
      // The numbers are compared, not the times: 1100 - 1059 = 41.
      {At(5, 6, 10, 59), At(5, 6, 11, 0), false},
      // A boot program whose clock is ahead passes however far.
      {At(5, 9, 10, 30), At(5, 6, 10, 30), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckStartToken(MakeStartToken(c.made), &c.tested), c.accepted)
        << FormatStartTokenText(c.made) << " tested at " << FormatStartTokenText(c.tested);
  }
}

TEST(StartToken, NoTokenOrNoClockIsRefused) {
  const std::tm now = At(5, 6, 10, 30);
  EXPECT_FALSE(CheckStartToken(0, &now));
  EXPECT_FALSE(CheckStartToken(MakeStartToken(now), nullptr));
  EXPECT_TRUE(LocalTimeNow().has_value());
}

}  // namespace
}  // namespace orvyn::suite
