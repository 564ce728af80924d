#pragma once
// Small helpers for writing macro bytes in tests.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "foundation/text/utf8_string.h"

namespace orvyn::sheets::testing {

// Builds a byte string from a mix of byte values and text pieces: Bytes({0x02, 0x20, "ab"}).
struct Piece {
  Piece(int byte) : bytes(1, static_cast<char>(byte)) {}  // NOLINT: implicit on purpose
  Piece(const char* text) : bytes(text) {}                // NOLINT: implicit on purpose
  std::string bytes;
};

inline std::string Bytes(std::initializer_list<Piece> pieces) {
  std::string out;
  for (const Piece& piece : pieces) {
    out += piece.bytes;
  }
  return out;
}

inline std::string ToStd(const foundation::Utf8String& text) {
  return std::string(text.CStr(), text.ByteLength());
}

inline foundation::Utf8String ToText(std::string_view bytes) {
  return bytes.empty() ? foundation::Utf8String()
                       : foundation::Utf8String(bytes.data(), bytes.size());
}

// Printable form of bytes for failure messages.
inline std::string Hex(std::string_view bytes) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty())
      out += ' ';
    out += DIGITS[c >> 4];
    out += DIGITS[c & 15];
  }
  return out;
}

}  // namespace orvyn::sheets::testing
