#pragma once
// GUID text of the game configuration: "{XXXXXXXX-XXXX-XXXX-XXXXXXXXXXXXXXXX}", four groups of 8,
// 4, 4 and 16 hexadecimal digits, the last group holding the eight bytes of data 4.
#include <cstdint>

#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {

struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  uint8_t data4[8] = {};
};

// True only when the brace list has exactly four groups.
bool ParseGuidText(Guid& out, const Utf8String& text);
void FormatGuidText(Utf8String& out, const Guid& guid);

}  // namespace orvyn::foundation
