/*
 * Folds a name into 16 bits and stores text and hash together through Set, so that they cannot
 * drift apart: "ab" gives 0x61, then 0xC2 ^ 0x62 = 0xA0.
 */
#include "sheets/library/sheet_name_key.h"

#include <utility>

namespace orvyn::sheets {

uint16_t SheetNameHash(std::string_view text) {
  uint32_t hash = 0;
  for (char c : text) {
    // Bytes from 0x80 up also flip the upper eight bits, as 0x80 enters as 0xFF80.
    hash = (hash * 2) ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c)));
    hash &= 0xFFFFu;
  }
  return static_cast<uint16_t>(hash);
}

SheetNameKey::SheetNameKey(std::string text) {
  Set(std::move(text));
}

void SheetNameKey::Set(std::string text) {
  m_text = std::move(text);
  m_hash = SheetNameHash(m_text);
}

}  // namespace orvyn::sheets
