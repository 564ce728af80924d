#include <gtest/gtest.h>

#include "suite/startup/start_token.h"

namespace orvyn::suite {
namespace {

TEST(StartToken, AcceptedInItsMinuteAndTheNextOnly) {
  const struct {
    LocalMinute made;
    LocalMinute now;
    bool accepted;
  } cases[] = {
      {{2025, 6, 1, 10, 59}, {2025, 6, 1, 11, 0}, true},    // across the hour
      {{2025, 6, 1, 10, 58}, {2025, 6, 1, 11, 0}, false},   // two minutes old
      {{2025, 6, 1, 11, 1}, {2025, 6, 1, 11, 0}, false},    // from a later minute
      {{2025, 6, 1, 11, 0}, {2025, 6, 1, 11, 0}, true},     // the same minute
      {{2025, 12, 31, 23, 59}, {2026, 1, 1, 0, 0}, true},   // across the year
      {{2025, 6, 30, 23, 59}, {2025, 7, 1, 0, 0}, true},    // across the month
      {{2024, 2, 29, 23, 59}, {2024, 3, 1, 0, 0}, true},    // a leap day
      {{2025, 12, 31, 23, 58}, {2026, 1, 1, 0, 0}, false},  // two minutes across the year
      {{2025, 6, 1, 11, 0}, {2025, 6, 2, 11, 0}, false},    // a day old
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckStartToken(MakeStartToken(c.made), c.now), c.accepted)
        << c.made.month << "/" << c.made.day << " " << c.made.hour << ":" << c.made.minute;
  }
}

TEST(StartToken, MissingOrMalformedTokensAreRefused) {
  const LocalMinute now{2025, 6, 1, 11, 0};
  EXPECT_FALSE(CheckStartToken(0, now));
  EXPECT_FALSE(CheckStartToken(MakeStartToken(now), std::nullopt));
  EXPECT_FALSE(CheckStartToken(6011100, now)) << "not combined with the handshake";
  EXPECT_FALSE(CheckStartToken(MakeStartToken({2025, 6, 1, 11, 60}), now));
  EXPECT_FALSE(CheckStartToken(MakeStartToken({2025, 13, 1, 11, 0}), now));
  EXPECT_FALSE(CheckStartToken(-1, now));
}

TEST(StartToken, TheNumberIsMonthDayHourMinute) {
  EXPECT_EQ(MakeStartToken({2025, 12, 31, 23, 59}) ^ START_TOKEN_HANDSHAKE, 12312359);
}

}  // namespace
}  // namespace orvyn::suite
