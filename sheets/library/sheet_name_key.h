#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvyn::sheets {

// The 16-bit hash used for sheet names and texts: h = (h * 2) XOR byte, with each byte taken
// as a signed 8-bit value.
uint16_t SheetNameHash(std::string_view text);

// Name key by which sheets and load waiters are matched: the text and its hash.
class SheetNameKey {
 public:
  SheetNameKey() = default;
  explicit SheetNameKey(std::string text);

  const std::string& GetText() const { return m_text; }
  uint16_t GetHash() const { return m_hash; }
  void Set(std::string text);

  friend bool operator==(const SheetNameKey& a, const SheetNameKey& b) {
    return a.m_hash == b.m_hash && a.m_text == b.m_text;
  }

 private:
  std::string m_text;
  uint16_t m_hash = 0;
};

}  // namespace orvyn::sheets
