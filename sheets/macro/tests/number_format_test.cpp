#include "sheets/macro/number_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "sheets/macro/tests/test_bytes.h"

namespace orvyn::sheets {
namespace {

using testing::ToStd;

TEST(FormatNumber, StylesTable) {
  const struct {
    int32_t value;
    int32_t divisor;
    int style;
    const char* separator;
    const char* expected;
  } cases[] = {
      // plain and unknown styles
      {42, 10, 0, "", "42"},
      {-42, 10, 0, "", "-42"},
      {42, 10, 9, "", "42"},
      // a divisor that is not a multiple of 10 prints hexadecimal
      {255, 16, 0, "", "0x000000FF"},
      {-1, 16, 2, "", "0xFFFFFFFF"},
      // grouped thousands
      {1234567, 10, 1, ",", "1,234,567"},
      {-1234, 10, 1, ".", "-1.234"},
      {0, 10, 1, ",", "0"},
      {1000005, 10, 1, "\xE2\x80\xAF",
       "1\xE2\x80\xAF"
       "000\xE2\x80\xAF"
       "005"},
      {INT_MIN, 10, 1, ",", "-2,147,483,648"},
      // byte sizes
      {1536, 10, 2, "", "1.5K"},
      {2047, 10, 2, "", "2.0K"},  // the rounding carries into the whole unit
      {1000, 10, 2, "", "1000"},
      {3145728, 10, 2, "", "3.0M"},
      {1048575, 10, 2, "", "1.0M"},  // 1023.99K carries into the next unit
      {-1536, 10, 2, "", "-1.5K"},
      {0, 10, 2, "", "0"},
      {INT_MIN, 10, 2, "", "-2.0G"},
      // two digits
      {7, 10, 3, "", "07"},
      {123, 10, 3, "", "23"},
      {-7, 10, 3, "", "-7"},
      // time in groups of sixty
      {5, 10, 4, ":", "0:05"},
      {3725, 10, 4, ":", "1:02:05"},
      {0, 10, 4, ":", "0:00"},
      {-65, 10, 4, ":", "-1:05"},
      {INT_MIN, 10, 4, ":", "-2:45:42:03:14:08"},
      // fixed point
      {12345, 100, 5, ".", "123.45"},
      {12345, 100, 5, "", "123"},
      {-12345, 100, 5, ".", "-123.45"},  // one sign
      {-5, 100, 5, ".", "-0.05"},
      {5, 1000, 5, ",", "0,005"},
      {7, 5, 5, ",", "1,4"},
      {-7, 5, 5, ",", "-1,4"},
      {7, 5, 5, "", "1"},
      // a divisor of zero or below prints the value whole
      {12345, 0, 5, ".", "12345"},
      {INT_MIN, -1, 5, ".", "-2147483648"},
      {INT_MIN, -10, 5, ".", "-2147483648"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToStd(FormatNumber(c.value, c.divisor, c.style, c.separator)), c.expected)
        << c.value << " / " << c.divisor << " style " << c.style;
  }
}

TEST(HexDump, FullAndPartialLines) {
  std::string bytes = "0123456789ABCDEF";
  bytes += '\x80';
  EXPECT_EQ(ToStd(HexDump(reinterpret_cast<const uint8_t*>(bytes.data()), 17)),
            "30313233 34353637-38394142 43444546 | 0123456789ABCDEF\n"
            "80                                  | .\n");
  // Five bytes: the group separator in front of the missing sixth byte's group stays blank.
  EXPECT_EQ(ToStd(HexDump(reinterpret_cast<const uint8_t*>("\x01\x02\x03\x04\x7F"), 5)),
            "01020304 7F                         | ....\x7F\n");
  // Nine bytes: the '-' is kept because the ninth byte is present.
  EXPECT_EQ(ToStd(HexDump(reinterpret_cast<const uint8_t*>("abcdefghi"), 9)),
            "61626364 65666768-69                | abcdefghi\n");
  EXPECT_EQ(ToStd(HexDump(nullptr, 0)), "");
}

TEST(HexList, BreaksEveryEightAndSixteenBytes) {
  EXPECT_EQ(ToStd(HexList(reinterpret_cast<const uint8_t*>("\x01\x02\x03"), 3)),
            "0x01,0x02,0x03,\n");
  EXPECT_EQ(ToStd(HexList(nullptr, 0)), "\n");
  std::string sixteen(16, 'A');
  EXPECT_EQ(ToStd(HexList(reinterpret_cast<const uint8_t*>(sixteen.data()), 16)),
            "0x41,0x41,0x41,0x41,0x41,0x41,0x41,0x41, "
            "0x41,0x41,0x41,0x41,0x41,0x41,0x41,0x41,\n\n");
}

}  // namespace
}  // namespace orvyn::sheets
