#include "foundation/config/config_number.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace orvyn::foundation {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z')
    return c - 'A' + 10;
  return 99;
}

bool IsHexDigit(char c) {
  return DigitValue(c) < 16;
}

// The common body of strtoul and strtoull: saturates at 'limit'.
uint64_t ParseUnsigned(const char* text, int base, uint64_t limit) {
  if (text == nullptr)
    return 0;
  const char* p = text;
  while (IsSpace(*p))
    ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  if (base != 0 && base != 8 && base != 10 && base != 16 && (base < 2 || base > 36))
    return 0;
  if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
      IsHexDigit(p[2])) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    base = p[0] == '0' ? 8 : 10;
  }
  uint64_t value = 0;
  bool overflow = false;
  for (; DigitValue(*p) < base; ++p) {
    const uint64_t digit = static_cast<uint64_t>(DigitValue(*p));
    if (!overflow) {
      if (value > (limit - digit) / static_cast<uint64_t>(base)) {
        overflow = true;
      } else {
        value = value * static_cast<uint64_t>(base) + digit;
      }
    }
  }
  if (overflow)
    return limit;
  if (negative)
    value = (limit - value + 1) & limit;  // two's complement within the width
  return value;
}

bool StartsWithNoCase(const char* p, const char* word) {
  for (; *word != '\0'; ++p, ++word) {
    char c = *p;
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != *word)
      return false;
  }
  return true;
}

// Scans the digits-and-point part of a number; returns the end and the decimal (or binary)
// position of its leading non-zero digit relative to the point, for the overflow guess.
struct Mantissa {
  const char* end;
  bool hasDigits;
  int64_t leadingPosition;  // digits before the point counted from the first non-zero one
  bool allZero;
};

Mantissa ScanMantissa(const char* p, bool hex) {
  Mantissa m{p, false, 0, true};
  int64_t integerDigits = 0;
  int64_t fractionZeros = 0;
  bool seenNonZero = false;
  auto isDigit = [hex](char c) { return hex ? IsHexDigit(c) : (c >= '0' && c <= '9'); };
  while (isDigit(*p)) {
    m.hasDigits = true;
    if (*p != '0')
      seenNonZero = true;
    if (seenNonZero)
      ++integerDigits;
    ++p;
  }
  if (*p == '.') {
    const char* afterPoint = p + 1;
    if (isDigit(*afterPoint) || m.hasDigits) {
      p = afterPoint;
      while (isDigit(*p)) {
        m.hasDigits = true;
        if (*p != '0') {
          seenNonZero = true;
        } else if (!seenNonZero) {
          ++fractionZeros;
        }
        ++p;
      }
    }
  }
  m.end = p;
  m.allZero = !seenNonZero;
  m.leadingPosition = integerDigits > 0 ? integerDigits : -fractionZeros;
  return m;
}

// Scans an exponent ("e12", "p-3"); returns the end (the start when there is none) and the value
// saturated to a range that still decides overflow.
const char* ScanExponent(const char* p, char letter, int64_t& exponent) {
  exponent = 0;
  if (*p != letter && *p != letter - 'a' + 'A')
    return p;
  const char* q = p + 1;
  bool negative = false;
  if (*q == '+' || *q == '-') {
    negative = *q == '-';
    ++q;
  }
  if (*q < '0' || *q > '9')
    return p;
  while (*q >= '0' && *q <= '9') {
    if (exponent < 100000)
      exponent = exponent * 10 + (*q - '0');
    ++q;
  }
  if (negative)
    exponent = -exponent;
  return q;
}

}  // namespace

uint32_t ParseUnsignedLong(const char* text, int base) {
  return static_cast<uint32_t>(ParseUnsigned(text, base, 0xFFFFFFFFull));
}

uint64_t ParseUnsignedLongLong(const char* text, int base) {
  return ParseUnsigned(text, base, std::numeric_limits<uint64_t>::max());
}

double ParseDouble(const char* text) {
  if (text == nullptr)
    return 0.0;
  const char* p = text;
  while (IsSpace(*p))
    ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  const double sign = negative ? -1.0 : 1.0;
  if (StartsWithNoCase(p, "inf"))
    return sign * std::numeric_limits<double>::infinity();
  if (StartsWithNoCase(p, "nan"))
    return std::numeric_limits<double>::quiet_NaN();

  const bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  const char* start = hex ? p + 2 : p;
  Mantissa mantissa = ScanMantissa(start, hex);
  if (!mantissa.hasDigits) {
    // "0x" without hexadecimal digits is the number 0 followed by an 'x'.
    return hex ? sign * 0.0 : 0.0;
  }
  int64_t exponent = 0;
  const char* end = ScanExponent(mantissa.end, hex ? 'p' : 'e', exponent);
  if (mantissa.allZero)
    return sign * 0.0;

  double value = 0.0;
  const auto result =
      std::from_chars(start, end, value, hex ? std::chars_format::hex : std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    const int64_t scale =
        hex ? mantissa.leadingPosition * 4 + exponent : mantissa.leadingPosition + exponent;
    return scale > 0 ? sign * HUGE_VAL : sign * 0.0;
  }
  if (result.ec != std::errc())
    return 0.0;
  return sign * value;
}

float NarrowToFloat(double value) {
  // Values at or beyond the float maximum plus half a unit round to infinity.
  constexpr double kOverflow = 0x1.ffffffp127;
  if (std::isnan(value))
    return std::numeric_limits<float>::quiet_NaN();
  if (value >= kOverflow)
    return std::numeric_limits<float>::infinity();
  if (value <= -kOverflow)
    return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

void AppendUnsignedText(Utf8String& out, uint32_t value) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.AppendBytes(buffer, static_cast<size_t>(result.ptr - buffer));
}

void AppendFixedText(Utf8String& out, double value) {
  // The largest double printed in fixed notation has 309 integer digits.
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  if (result.ec != std::errc())
    return;
  out.AppendBytes(buffer, static_cast<size_t>(result.ptr - buffer));
}

}  // namespace orvyn::foundation
