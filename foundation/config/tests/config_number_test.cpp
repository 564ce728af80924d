/*
 * Checks the number conversions of the configuration text against tables of input and expected
 * result. The parsers report no errors: they read the longest valid start of the text, give 0 when
 * there is none, and saturate or become infinite on overflow. The formatters append to a string.
 */
#include "foundation/config/config_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvyn::foundation {
namespace {

TEST(ConfigNumber, UnsignedReadsAsThirtyTwoBitStrtoulBaseZero) {
  // The order of overflow and sign matters: -1 becomes 2^32 - 1 and -0x10 becomes 2^32 - 16, but
  // the magnitude of -4294967296 overflows first and saturates without being negated.
  struct Case {
    const char* text;
    uint32_t expected;
  } cases[] = {
      {"0", 0},
      {"17", 17},
      {"010", 8},  // leading 0: octal
      {"08", 0},   // '8' is not octal: only the 0 counts
      {"0x2", 2},
      {"0XfF", 255},
      {"0x", 0},            // no hexadecimal digit: the 0 alone
      {"-1", 4294967295u},  // negated modulo 2^32
      {"-0x10", 4294967280u},
      {"+5", 5},
      {"  \t42", 42},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"4294967295", 4294967295u},
      {"4294967296", 4294967295u},  // saturates
      {"99999999999999999999", 4294967295u},
      {"-4294967296", 4294967295u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseUnsignedLong(c.text, 0), c.expected) << c.text;
  }
}

TEST(ConfigNumber, SixtyFourBitHexadecimal) {
  EXPECT_EQ(ParseUnsignedLongLong("0123456789ABCDEF", 16), 0x0123456789ABCDEFull);
  EXPECT_EQ(ParseUnsignedLongLong("0x10", 16), 16u);
  // Seventeen digits exceed 64 bits, and the nine digits below exceed 32, so both saturate.
  EXPECT_EQ(ParseUnsignedLongLong("1FFFFFFFFFFFFFFFF", 16), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(ParseUnsignedLong("FFFFFFFFF", 16), 4294967295u);
}

TEST(ConfigNumber, DoubleReadsAsAtof) {
  // An exponent without digits is dropped, so "2.5e" is 2.5. "0x1p3" is 1 times 2^3, and a comma
  // ends the number.
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"0.55", 0.55}, {"-1.5", -1.5}, {"+2", 2.0},   {"1e3", 1000.0}, {"1E-2", 0.01}, {"2.5e", 2.5},
      {"3.", 3.0},    {".25", 0.25},  {"7abc", 7.0}, {"abc", 0.0},    {"", 0.0},      {"-", 0.0},
      {"  4.5", 4.5}, {"0x1p3", 8.0}, {"1,5", 1.0},  {"1e+", 1.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ParseDouble(c.text), c.expected) << c.text;
  }
  EXPECT_TRUE(std::isinf(ParseDouble("1e999")));
  EXPECT_TRUE(std::isinf(ParseDouble("-inf")));
  EXPECT_TRUE(std::isnan(ParseDouble("nan")));
  EXPECT_EQ(ParseDouble("1e-999"), 0.0);
  // 1e300 is finite as a double but beyond the float range, so narrowing gives infinity.
  EXPECT_TRUE(std::isinf(NarrowToFloat(1e300)));
  EXPECT_FLOAT_EQ(NarrowToFloat(0.5), 0.5f);
}

TEST(ConfigNumber, FixedTextHasSixDecimalsAndAPoint) {
  // The sixth decimal is rounded: -0.34906587 ends in 066 and 0.0000004 becomes zero. Large values
  // get no exponent.
  struct Case {
    float value;
    const char* expected;
  } cases[] = {
      {0.55f, "0.550000"},         {0.0f, "0.000000"},  {6.0f, "6.000000"},
      {-0.34906587f, "-0.349066"}, {0.61f, "0.610000"}, {1234567.0f, "1234567.000000"},
      {0.0000004f, "0.000000"},
  };
  for (const Case& c : cases) {
    Utf8String out;
    AppendFixedText(out, static_cast<double>(c.value));
    EXPECT_STREQ(out.CStr(), c.expected);
  }
}

TEST(ConfigNumber, UnsignedText) {
  // Both numbers go into one string, which shows that the second call appends and does not
  // replace.
  Utf8String out;
  AppendUnsignedText(out, 0);
  out.AppendText(" ");
  AppendUnsignedText(out, 4294967295u);
  EXPECT_STREQ(out.CStr(), "0 4294967295");
}

}  // namespace
}  // namespace orvyn::foundation
