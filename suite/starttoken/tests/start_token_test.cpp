/*
 * Tests the start token from its text through its number to the launcher's check. Times are built
 * by hand with At and passed in, so the results do not depend on the clock; only the last check
 * reads the real one.
 */
#include <gtest/gtest.h>

#include "suite/starttoken/start_token.h"

namespace orvyn::suite {
namespace {

// Converts to the tm convention of months from 0 and years from 1900. The token holds no year, so
// the year matters only for the time at which it is tested.
std::tm At(int month, int day, int hour, int minute, int year = 2025) {
  std::tm time{};
  time.tm_year = year - 1900;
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
  // The text is read as decimal, so its leading zero vanishes: "01020304" becomes 1020304.
  EXPECT_EQ(EncodeStartToken("01020304"), 1020304 ^ START_TOKEN_HANDSHAKE);
  EXPECT_EQ(MakeStartToken(At(12, 31, 23, 59)), 12312359 ^ START_TOKEN_HANDSHAKE);
  // The largest text, 12312359, is also below 1 << 24 (16777216), so a token made from a real date
  // stays within 24 bits and is never negative.
  EXPECT_LT(START_TOKEN_HANDSHAKE, 1 << 24);
  // Text that is no number gives no token.
  EXPECT_EQ(EncodeStartToken(""), 0);
  EXPECT_EQ(EncodeStartToken("12a4"), 0);
  // Eleven digits pass the 31-bit limit, so the encoder gives up with 0.
  EXPECT_EQ(EncodeStartToken("99999999999"), 0);
}

TEST(StartToken, TheLauncherAcceptsATokenOfThisOrThePreviousMinute) {
  struct Case {
    std::tm made;
    std::tm tested;
    bool accepted;
  };
  // In the year case the check first tries 31 December 2026, which lies ahead of 1 January 2026,
  // and then 31 December 2025, which is one minute back. The last row has the same hour and minute
  // on both days, but the difference is 1440 minutes.
  const Case cases[] = {
      {At(5, 6, 10, 30), At(5, 6, 10, 30), true},
      {At(5, 6, 10, 30), At(5, 6, 10, 31), true},
      {At(5, 6, 10, 30), At(5, 6, 10, 32), false},
      {At(5, 6, 10, 59), At(5, 6, 11, 0), true},         // across the hour
      {At(5, 6, 10, 58), At(5, 6, 11, 0), false},        // two minutes old
      {At(5, 6, 10, 31), At(5, 6, 10, 30), false},       // from a later minute
      {At(5, 9, 10, 30), At(5, 6, 10, 30), false},       // a clock days ahead
      {At(12, 31, 23, 59), At(1, 1, 0, 0, 2026), true},  // across the year
      {At(12, 31, 23, 58), At(1, 1, 0, 0, 2026), false},
      {At(6, 30, 23, 59), At(7, 1, 0, 0), true},              // across the month
      {At(2, 29, 23, 59, 2024), At(3, 1, 0, 0, 2024), true},  // a leap day
      {At(5, 6, 11, 0), At(5, 7, 11, 0), false},              // a day old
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
  // Undoing the XOR on this bare number gives 1508656, which reads as hour 86 and is refused.
  EXPECT_FALSE(CheckStartToken(5061030, &now)) << "not mixed with the handshake";
  // The constant is positive, so the XOR leaves -1 negative, and a negative number is refused
  // before it is split into fields.
  EXPECT_FALSE(CheckStartToken(-1, &now));
  // The encoder looks only at digits and size, so it makes a token of minute 60 or month 13; the
  // refusal comes from the check.
  EXPECT_FALSE(CheckStartToken(EncodeStartToken("05061060"), &now)) << "minute 60";
  EXPECT_FALSE(CheckStartToken(EncodeStartToken("13061030"), &now)) << "month 13";
  EXPECT_TRUE(LocalTimeNow().has_value());
}

}  // namespace
}  // namespace orvyn::suite
