#pragma once

#include <cstdint>

namespace orvyn::sheets {

// Widens an IEEE half-precision value to single precision, exactly (zeros keep their sign,
// subnormals are normalised, infinities and NaNs stay what they are).
float HalfToFloat(uint16_t half);

}  // namespace orvyn::sheets
