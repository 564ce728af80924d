/*
 * Rebuilds a half's sign, exponent and mantissa as single-precision bits, with separate paths for
 * zero, subnormal, normal, and infinite or NaN values.
 */
#include "sheets/library/half_float.h"

#include <bit>

namespace orvyn::sheets {

float HalfToFloat(uint16_t half) {
  const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
  uint32_t exponent = (half >> 10) & 0x1Fu;
  uint32_t mantissa = half & 0x3FFu;
  uint32_t bits;
  if (exponent == 0) {
    if (mantissa == 0) {
      bits = sign;
    } else {
      // Subnormal half: shift the mantissa up until its leading one becomes implicit.
      exponent = 127 - 15 + 1;
      // For 0x0001 this shifts ten times, so the exponent falls from 113 to 103, which is 2^-24.
      while ((mantissa & 0x400u) == 0) {
        mantissa <<= 1;
        --exponent;
      }
      mantissa &= 0x3FFu;
      bits = sign | (exponent << 23) | (mantissa << 13);
    }
  } else if (exponent == 0x1F) {
    bits = sign | 0x7F800000u | (mantissa << 13);
  } else {
    // 112 is 127 - 15: 0x3C00 has exponent 15, which becomes 127 and gives 1.0.
    bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
  }
  return std::bit_cast<float>(bits);
}

}  // namespace orvyn::sheets
