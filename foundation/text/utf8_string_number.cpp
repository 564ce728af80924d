// Reading numbers from a Utf8String, from the last character towards the first.
#include <string>

#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {
namespace {

// Converts the text to UTF-16 and reads it backwards, either to classify it as a number or to
// compute its value. Classification remembers the kind of digits met so far, while conversion adds
// each digit times a growing weight and stops at the first unit that is not a digit. Neither
// reports an error to the caller.
enum class NumberKind { kNone, kDecimal, kHexadecimal };

// The value of unit as a digit of base, or -1.
int DigitValue(char16_t unit, int base) {
  if (base <= 0)
    return -1;
  if (base <= 10)
    return (unit >= u'0' && unit < u'0' + base) ? unit - u'0' : -1;
  if (unit >= u'0' && unit <= u'9')
    return unit - u'0';
  // Base 16 allows six letters, a to f; bases above 36 gain no further digits.
  const int letters = base - 10 < 26 ? base - 10 : 26;
  if (unit >= u'a' && unit < u'a' + letters)
    return unit - u'a' + 10;
  if (unit >= u'A' && unit < u'A' + letters)
    return unit - u'A' + 10;
  return -1;
}

}  // namespace

bool Utf8String::IsNumber(bool endsInDigitsAnswer) const {
  if (IsEmpty())
    return false;
  std::u16string units;
  ToWideString(units);
  NumberKind kind = NumberKind::kNone;
  for (size_t i = units.size(); i > 0; --i) {
    const char16_t u = units[i - 1];
    if (u >= u'0' && u <= u'9') {
      if (kind == NumberKind::kNone)
        kind = NumberKind::kDecimal;
    } else if ((u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f') || u == u'X' || u == u'x') {
      kind = NumberKind::kHexadecimal;
    } else if (u != u'-') {
      // Something other than a number precedes the part already read. For "v12" the caller's
      // answer is returned, but "12 " gives false because nothing was recognised after the space.
      return kind != NumberKind::kNone ? endsInDigitsAnswer : false;
    }
  }
  if (kind != NumberKind::kHexadecimal)
    return true;
  // Hexadecimal letters count only behind a prefix: "0x1F" passes and "1F" does not.
  return units.size() >= 2 && units[0] == u'0' &&
         (units[1] == u'B' || units[1] == u'X' || units[1] == u'b' || units[1] == u'x');
}

int32_t Utf8String::ToInt(int base) const {
  std::u16string units;
  ToWideString(units);
  if (base == 0) {
    if (!units.empty() && units[0] == u'0') {
      const char16_t second = units.size() > 1 ? units[1] : u'\0';
      base = (second == u'x' || second == u'X') ? 16 : (second == u'b' || second == u'B') ? 2 : 8;
    } else {
      base = 10;
    }
  }
  // Unsigned arithmetic: overflow wraps without undefined behaviour.
  uint32_t result = 0;
  uint32_t weight = 1;
  for (size_t i = units.size(); i > 0; --i) {
    const int digit = DigitValue(units[i - 1], base);
    if (digit < 0) {
      // A minus directly before the digits negates the sum, so "a-12" in base 10 gives -12.
      if (units[i - 1] == u'-')
        result = 0u - result;
      break;
    }
    // "0x1F" in base 16 adds 15 * 1 and 1 * 16, then stops at 'x' with 31.
    result += static_cast<uint32_t>(digit) * weight;
    weight *= static_cast<uint32_t>(base);
  }
  return static_cast<int32_t>(result);
}

}  // namespace orvyn::foundation
