/*
 * Checks the widening of 16-bit half floats to 32-bit floats against known values: zeros, normals,
 * subnormals, infinities and NaNs.
 */
#include "sheets/library/half_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace orvyn::sheets {
namespace {

TEST(HalfFloatTest, WidensEveryClassOfValue) {
  struct Case {
    uint16_t half;
    float expected;
  };
  const Case cases[] = {
      {0x0000, 0.0f},
      {0x3C00, 1.0f},
      {0xC000, -2.0f},
      {0x3555, 0.333251953125f},
      {0x7BFF, 65504.0f},
      {0x0400, 6.103515625e-05f},         // smallest normal
      {0x0001, 5.9604644775390625e-08f},  // smallest subnormal
      {0x03FF, 6.097555160522461e-05f},   // largest subnormal
      {0x8001, -5.9604644775390625e-08f},
      {0x7C00, std::numeric_limits<float>::infinity()},
      {0xFC00, -std::numeric_limits<float>::infinity()},
  };
  for (const Case& c : cases) {
    // Bits are compared because 0.0f == -0.0f would hide a lost sign.
    EXPECT_EQ(std::bit_cast<uint32_t>(HalfToFloat(c.half)), std::bit_cast<uint32_t>(c.expected))
        << std::hex << c.half;
  }
}

TEST(HalfFloatTest, NegativeZeroKeepsItsSignAndNaNStaysNaN) {
  EXPECT_EQ(std::bit_cast<uint32_t>(HalfToFloat(0x8000)), 0x80000000u);
  // A NaN equals nothing, itself included, so isnan is asked. 0xFC01 is one mantissa bit away from
  // negative infinity, 0xFC00.
  EXPECT_TRUE(std::isnan(HalfToFloat(0x7E00)));
  EXPECT_TRUE(std::isnan(HalfToFloat(0xFC01)));
}

}  // namespace
}  // namespace orvyn::sheets
