/*
 * Converts between a Guid and its brace text. Parsing splits the text into four hexadecimal groups
 * and unpacks the last into eight bytes; formatting prints the same layout with upper-case digits
 * and leading zeros, so formatted text parses back to the same value.
 */
#include "foundation/config/guid_text.h"

#include "foundation/config/brace_list_tokenizer.h"
#include "foundation/config/config_number.h"

namespace orvyn::foundation {

bool ParseGuidText(Guid& out, const Utf8String& text) {
  BraceListTokenizer tokenizer(text, 100);
  tokenizer.Split();
  // Checked before the first write, so out keeps its old value when the group count is wrong.
  if (tokenizer.GetCount() != 4)
    return false;
  out.data1 = ParseUnsignedLong(tokenizer.Next().CStr(), 16);
  out.data2 = static_cast<uint16_t>(ParseUnsignedLong(tokenizer.Next().CStr(), 16));
  out.data3 = static_cast<uint16_t>(ParseUnsignedLong(tokenizer.Next().CStr(), 16));
  const uint64_t data4 = ParseUnsignedLongLong(tokenizer.Next().CStr(), 16);
  // The highest byte goes first: 0123456789ABCDEF gives data4[0] = 0x01 and data4[7] = 0xEF.
  for (int i = 0; i < 8; ++i)
    out.data4[i] = static_cast<uint8_t>(data4 >> (56 - 8 * i));
  return true;
}

void FormatGuidText(Utf8String& out, const Guid& guid) {
  out.AssignFormat("{%08X-%04X-%04X-%02X%02X%02X%02X%02X%02X%02X%02X}", guid.data1,
                   static_cast<unsigned>(guid.data2), static_cast<unsigned>(guid.data3),
                   static_cast<unsigned>(guid.data4[0]), static_cast<unsigned>(guid.data4[1]),
                   static_cast<unsigned>(guid.data4[2]), static_cast<unsigned>(guid.data4[3]),
                   static_cast<unsigned>(guid.data4[4]), static_cast<unsigned>(guid.data4[5]),
                   static_cast<unsigned>(guid.data4[6]), static_cast<unsigned>(guid.data4[7]));
}

}  // namespace orvyn::foundation
