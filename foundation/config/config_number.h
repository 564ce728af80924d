#pragma once
// Number reading and writing for configuration text. These behave as the C runtime's strtoul,
// atof and "%f" do on a system whose unsigned long is 32 bits wide, but never consult the
// process locale: a configuration file written anywhere reads back the same everywhere.
#include <cstdint>

#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {

// strtoul on a zero-terminated text: leading white space, an optional sign, then digits of the
// base (0 = decimal, "0x" hexadecimal or leading-0 octal; 16 also accepts "0x"). The longest
// valid prefix counts; no digits give 0; a value above 4294967295 gives 4294967295; a minus
// sign negates modulo 2^32.
uint32_t ParseUnsignedLong(const char* text, int base);

// The same with 64-bit results (strtoull).
uint64_t ParseUnsignedLongLong(const char* text, int base);

// atof: the longest valid prefix of a decimal or hexadecimal floating-point number, "inf",
// "infinity" or "nan"; no number gives 0; too large gives infinity, too small 0.
double ParseDouble(const char* text);

// A double narrowed to float; values beyond the float range become infinities.
float NarrowToFloat(double value);

// Appends "%u" of the value.
void AppendUnsignedText(Utf8String& out, uint32_t value);

// Appends "%f" of the value: fixed notation, six digits after a '.'.
void AppendFixedText(Utf8String& out, double value);

}  // namespace orvyn::foundation
