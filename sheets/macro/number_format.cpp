/*
 * Turns 32-bit integers into text in several styles and byte buffers into hexadecimal listings.
 * FormatNumber looks at the divisor before the style, then hands the value to one helper. The
 * grouped, byte-size and time helpers share one routine that splits the magnitude into digits of a
 * given base, and add the sign separately. Helpers build standard strings, which are converted to
 * the library's text type at the end.
 */
#include "sheets/macro/number_format.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace orvyn::sheets {
namespace {

using foundation::Utf8String;

std::string Decimal(int64_t value) {
  return std::to_string(value);
}

// Width is a minimum: 5 at width 3 becomes "005", while a longer number keeps all its digits.
std::string ZeroPadded(uint64_t value, size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) {
    digits.insert(0, width - digits.size(), '0');
  }
  return digits;
}

// Magnitude cut into groups of base, highest group first.
std::vector<uint32_t> Groups(uint32_t magnitude, uint32_t base) {
  // The loop body runs at least once, so zero yields one group and callers may read groups[0]
  // unchecked. 1234567 in base 1000 gives 1, 234, 567.
  std::vector<uint32_t> groups;
  do {
    groups.insert(groups.begin(), magnitude % base);
    magnitude /= base;
  } while (magnitude != 0);
  return groups;
}

uint32_t Magnitude(int32_t value) {
  // Computed in 64 bits so that the most negative value has a magnitude too.
  const int64_t wide = value;
  return static_cast<uint32_t>(wide < 0 ? -wide : wide);
}

std::string Hex32(int32_t value) {
  char buffer[16];
  // The cast prints the two's complement bits, so -1 becomes "0xFFFFFFFF".
  std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<uint32_t>(value));
  return buffer;
}

std::string Grouped(int32_t value, std::string_view separator) {
  const std::vector<uint32_t> groups = Groups(Magnitude(value), 1000);
  std::string text = value < 0 ? "-" : "";
  // The first group is not padded but later ones are, so 1002003 with a comma reads "1,002,003".
  text += Decimal(groups[0]);
  for (size_t i = 1; i < groups.size(); ++i) {
    text += separator;
    text += ZeroPadded(groups[i], 3);
  }
  return text;
}

std::string ByteSize(int32_t value) {
  const std::vector<uint32_t> groups = Groups(Magnitude(value), 1024);
  const std::string sign = value < 0 ? "-" : "";
  // Magnitudes below 1024 are printed without a fraction or a unit letter.
  if (groups.size() == 1) {
    return sign + Decimal(groups[0]);
  }
  uint32_t high = groups[0];
  // Converts 1024ths to rounded tenths. 1536 splits into 1 and 512, and (512 + 51) / 102 is 5,
  // giving "1.5K".
  uint32_t digit = (groups[1] + 51) / 102;
  size_t unit = groups.size() - 2;
  // A lower group of 969 or more rounds up to the next whole unit (2047 bytes is "2.0K").
  if (digit >= 10) {
    digit = 0;
    ++high;
    // The carry may fill the unit itself: 1048575 splits into 1023 and 1023, rounds up to 1024K
    // and is printed as "1.0M".
    if (high == 1024) {
      high = 1;
      ++unit;
    }
  }
  static constexpr char UNITS[] = "KMGT";
  return sign + Decimal(high) + "." + Decimal(digit) + UNITS[unit];
}

std::string TwoDigits(int32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", value % 100);
  return buffer;
}

std::string Sexagesimal(int32_t value, std::string_view separator) {
  const std::vector<uint32_t> groups = Groups(Magnitude(value), 60);
  const std::string sign = value < 0 ? "-" : "";
  // A value under a minute gets a leading zero group, so 45 with a colon reads "0:45"; 3725 has
  // three groups and reads "1:02:05".
  if (groups.size() == 1) {
    return sign + "0" + std::string(separator) + ZeroPadded(groups[0], 2);
  }
  std::string text = sign + Decimal(groups[0]);
  for (size_t i = 1; i < groups.size(); ++i) {
    text += separator;
    text += ZeroPadded(groups[i], 2);
  }
  return text;
}

// One sign in front, the whole part and the fraction both unsigned.
std::string FixedPoint(int32_t value, int32_t divisor, std::string_view separator,
                       bool decimalDivisor) {
  // Widened so that the most negative value can be divided and negated without overflow.
  const int64_t wide = value;
  const int64_t whole = wide / divisor;
  const int64_t remainder = wide % divisor;
  // The sign is kept apart because a whole part of 0 cannot carry it: -5 over 100 must read
  // "-0.05".
  const std::string sign = value < 0 && (whole != 0 || remainder != 0) ? "-" : "";
  const uint64_t wholeMagnitude = static_cast<uint64_t>(whole < 0 ? -whole : whole);
  const uint64_t remainderMagnitude = static_cast<uint64_t>(remainder < 0 ? -remainder : remainder);
  // Without a separator the fraction is dropped, truncating toward zero, so 199 over 100 gives
  // "1".
  if (separator.empty()) {
    return Decimal(whole);
  }
  // With divisor 16 the value 23 has whole part 1 and remainder 7, and 70 / 16 gives the digit 4,
  // so it prints "1.4".
  if (!decimalDivisor) {
    // One fractional digit of the remainder in the divisor's base.
    const uint64_t tenths = remainderMagnitude * 10 / static_cast<uint64_t>(divisor);
    return sign + Decimal(static_cast<int64_t>(wholeMagnitude)) + std::string(separator) +
           Decimal(static_cast<int64_t>(tenths));
  }
  size_t digits = 0;
  // Counts the zeros of a power of ten, which is the width the fraction needs. Divisor 100 gives
  // two digits, so 1205 prints "12.05" and not "12.5".
  for (int64_t power = divisor; power >= 10; power /= 10) {
    ++digits;
  }
  return sign + Decimal(static_cast<int64_t>(wholeMagnitude)) + std::string(separator) +
         ZeroPadded(remainderMagnitude, digits);
}

Utf8String FromBytes(const std::string& bytes) {
  return Utf8String(bytes.data(), bytes.size());
}

}  // namespace

Utf8String FormatNumber(int32_t value, int32_t divisor, int style, const Utf8String& separator) {
  const std::string_view sep(separator.CStr(), separator.ByteLength());
  // A divisor of zero or below has no fixed-point form; the value is printed whole.
  if (style == NUMBER_STYLE_FIXED && divisor <= 0) {
    return FromBytes(Decimal(value));
  }
  // This test comes before the switch, so with a divisor such as 16 every style but the fixed one
  // prints hexadecimal. A divisor of 0 passes as a multiple of 10 and reaches the switch.
  if (divisor % 10 != 0) {
    if (style == NUMBER_STYLE_FIXED) {
      return FromBytes(FixedPoint(value, divisor, sep, false));
    }
    return FromBytes(Hex32(value));
  }
  switch (style) {
    case NUMBER_STYLE_GROUPED:
      return FromBytes(Grouped(value, sep));
    case NUMBER_STYLE_BYTES:
      return FromBytes(ByteSize(value));
    case NUMBER_STYLE_TWO_DIGITS:
      return FromBytes(TwoDigits(value));
    case NUMBER_STYLE_TIME:
      return FromBytes(Sexagesimal(value, sep));
    case NUMBER_STYLE_FIXED:
      return FromBytes(FixedPoint(value, divisor, sep, true));
    default:
      return FromBytes(Decimal(value));
  }
}

Utf8String HexDump(const uint8_t* bytes, size_t count) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  std::string text;
  // An empty buffer yields an empty text, since no line is started.
  for (size_t lineStart = 0; lineStart < count; lineStart += 16) {
    const size_t present = count - lineStart < 16 ? count - lineStart : 16;
    for (size_t i = 0; i < 16; ++i) {
      // Exactly one character goes before bytes 4, 8 and 12 whether or not they exist, and two
      // blanks replace each absent byte, so the " | " of a short last line stays aligned. The
      // hyphen appears only if the line has a ninth byte.
      if (i == 4 || i == 8 || i == 12) {
        text += i >= present ? ' ' : (i == 8 ? '-' : ' ');
      }
      if (i < present) {
        const uint8_t byte = bytes[lineStart + i];
        text += DIGITS[byte >> 4];
        text += DIGITS[byte & 0x0F];
      } else {
        text += "  ";
      }
    }
    text += " | ";
    for (size_t i = 0; i < present; ++i) {
      const uint8_t byte = bytes[lineStart + i];
      text += byte >= 0x20 && byte <= 0x7F ? static_cast<char>(byte) : '.';
    }
    text += '\n';
  }
  return FromBytes(text);
}

Utf8String HexDump(const Utf8String& text) {
  return HexDump(reinterpret_cast<const uint8_t*>(text.CStr()), text.ByteLength());
}

Utf8String HexList(const uint8_t* bytes, size_t count) {
  std::string text;
  char buffer[8];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(buffer, sizeof buffer, "0x%02X,", bytes[i]);
    text += buffer;
    // The index counts from 0, so remainder 7 is the eighth byte of a line and 15 the sixteenth.
    if (i % 16 == 7) {
      text += ' ';
    } else if (i % 16 == 15) {
      text += '\n';
    }
  }
  // Added without a condition: empty input gives a single line feed, and exactly 16 bytes end with
  // two.
  text += '\n';
  return FromBytes(text);
}

Utf8String HexList(const Utf8String& text) {
  return HexList(reinterpret_cast<const uint8_t*>(text.CStr()), text.ByteLength());
}

}  // namespace orvyn::sheets
