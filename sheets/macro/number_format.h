#pragma once
// Number-to-text styles of the message macros, and two dump routines for byte buffers.
#include <cstddef>
#include <cstdint>

#include "foundation/text/utf8_string.h"

namespace orvyn::sheets {

enum NumberStyle : int {
  NUMBER_STYLE_PLAIN = 0,
  NUMBER_STYLE_GROUPED = 1,     // thousands groups with the separator
  NUMBER_STYLE_BYTES = 2,       // 1.5K, 3.0M ...
  NUMBER_STYLE_TWO_DIGITS = 3,  // value modulo 100, two digits
  NUMBER_STYLE_TIME = 4,        // groups of sixty joined by the separator
  NUMBER_STYLE_FIXED = 5,       // value / divisor with the separator as decimal point
};

// A divisor that is not a multiple of 10 prints "0x%08X" (or, for the fixed style, one
// fractional digit in that base). Results are never cut.
foundation::Utf8String FormatNumber(int32_t value, int32_t divisor, int style,
                                    const foundation::Utf8String& separator);

// Sixteen bytes a line: hex in four groups, " | ", the printable bytes, '\n'.
foundation::Utf8String HexDump(const uint8_t* bytes, size_t count);
foundation::Utf8String HexDump(const foundation::Utf8String& text);
// "0x%02X," per byte, a blank after every 8th and a line feed after every 16th, one final '\n'.
foundation::Utf8String HexList(const uint8_t* bytes, size_t count);
foundation::Utf8String HexList(const foundation::Utf8String& text);

}  // namespace orvyn::sheets
