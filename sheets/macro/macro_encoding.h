#pragma once
// The byte form of macros inside sheet texts: 0x02, code, packed payload length, payload, 0x03.
// Every reader here takes a bounded view and reports a cut-short or malformed frame instead of
// reading past it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "foundation/text/utf8_string.h"

namespace orvyn::sheets {

using ByteView = std::span<const uint8_t>;

inline constexpr uint8_t MACRO_START = 0x02;
inline constexpr uint8_t MACRO_END = 0x03;
// Handler slots of the evaluator: codes 0x00-0x36.
inline constexpr size_t MACRO_HANDLER_SLOTS = 55;

enum MacroCode : uint8_t {
  MACRO_SETTIME = 0x07,
  MACRO_IF = 0x08,
  MACRO_SWITCH = 0x09,
  MACRO_BR = 0x10,
  MACRO_WAIT = 0x11,
  MACRO_ICON = 0x12,
  MACRO_COLOR = 0x13,
  MACRO_EDGECOLOR = 0x14,
  MACRO_SHADOWCOLOR = 0x15,
  MACRO_SOFT_HYPHEN = 0x16,
  MACRO_KEY = 0x17,
  MACRO_SCALE = 0x18,
  MACRO_BOLD = 0x19,
  MACRO_ITALIC = 0x1A,
  MACRO_EDGE = 0x1B,
  MACRO_SHADOW = 0x1C,
  MACRO_NBSP = 0x1D,
  MACRO_ICON2 = 0x1E,
  MACRO_NONBREAKING_HYPHEN = 0x1F,
  MACRO_NUM = 0x20,
  MACRO_HEX = 0x21,
  MACRO_KILO = 0x22,
  MACRO_BYTE = 0x23,
  MACRO_SEC = 0x24,
  MACRO_TIME = 0x25,
  MACRO_FLOAT = 0x26,
  MACRO_SHEET = 0x28,
  MACRO_STRING = 0x29,
  MACRO_CAPS = 0x2A,
  MACRO_HEAD = 0x2B,
  MACRO_SPLIT = 0x2C,
  MACRO_HEADALL = 0x2D,
  MACRO_FIXED = 0x2E,
  MACRO_LOWER = 0x2F,
  MACRO_JANOUN = 0x30,
  MACRO_ENNOUN = 0x31,
  MACRO_DENOUN = 0x32,
  MACRO_FRNOUN = 0x33,
  MACRO_CHNOUN = 0x34,
};

// First byte of an expression inside a payload.
enum MacroExprByte : uint8_t {
  EXPR_LITERAL_FIRST = 0x01,  // 0x01-0xD7: the value byte - 1
  EXPR_LITERAL_LAST = 0xD7,
  EXPR_TIME_MSEC = 0xD8,
  EXPR_TIME_SEC = 0xD9,
  EXPR_TIME_MIN = 0xDA,
  EXPR_TIME_HOUR = 0xDB,
  EXPR_TIME_DAY = 0xDC,
  EXPR_TIME_WDAY = 0xDD,
  EXPR_TIME_MON = 0xDE,
  EXPR_TIME_YEAR = 0xDF,
  EXPR_GTEQ = 0xE0,
  EXPR_GT = 0xE1,
  EXPR_LTEQ = 0xE2,
  EXPR_LT = 0xE3,
  EXPR_EQ = 0xE4,
  EXPR_NEQ = 0xE5,
  EXPR_LNUM = 0xE8,
  EXPR_GNUM = 0xE9,
  EXPR_LSTR = 0xEA,
  EXPR_GSTR = 0xEB,
  EXPR_STACKCOLOR = 0xEC,
  EXPR_PACKED_FIRST = 0xF0,  // 0xF0-0xFE: marker of a packed integer
  EXPR_PACKED_LAST = 0xFE,
  EXPR_STRING = 0xFF,
};

// Largest value written in one byte.
inline constexpr uint32_t PACKED_ONE_BYTE_MAX = 206;
inline constexpr size_t PACKED_INT_MAX_SIZE = 5;

// Decodes a marker-led packed integer (0xF0-0xFE and its bytes). Returns the bytes used (2-5), or
// 0 when the first byte is not a marker or the bytes are cut short (value left alone).
int ReadPackedInt(ByteView bytes, uint32_t& value) noexcept;
// Writes the packed form of value; returns its length (1-5).
int WritePackedInt(std::span<uint8_t, PACKED_INT_MAX_SIZE> buffer, uint32_t value) noexcept;
// Appends the packed form of value to out; returns its length.
int AppendPackedInt(foundation::Utf8String& out, uint32_t value);

// A length as stored in a frame or a nested string: a literal byte (0x01-0xD7) or a packed
// integer. Returns the bytes used, 0 when none can be read there.
int ReadStoredLength(ByteView bytes, uint32_t& value) noexcept;

// The parts of one macro frame.
struct MacroFrame {
  uint8_t code = 0;
  size_t payloadOffset = 0;  // from the 0x02
  size_t payloadLength = 0;
  size_t size = 0;  // 0x02 to 0x03 inclusive
  ByteView Payload(ByteView text) const noexcept {
    return text.subspan(payloadOffset, payloadLength);
  }
};

// Reads the frame that starts at text[0] (which must be 0x02). False when the code is missing or
// zero, the length cannot be read, the payload runs past the view or the end byte is not 0x03.
bool ReadMacroFrame(ByteView text, MacroFrame& frame) noexcept;

bool IsTextExpressionStart(uint8_t byte) noexcept;
bool IsStackColorMarker(uint8_t byte) noexcept;

// Kinds of text units for line breaking.
enum TextUnitKind : int {
  TEXT_UNIT_ORDINARY = 0,
  TEXT_UNIT_SEPARATOR = 1,
  TEXT_UNIT_SOFT_HYPHEN = 2,
  TEXT_UNIT_LINE_BREAK = 3,
  TEXT_UNIT_MACRO = 4,
  TEXT_UNIT_END = 5,
};

// Classifies the unit at text[0]. size is its byte size, character the byte it stands for. The
// end of the view counts as the end of the text (size 0). The soft hyphen, no-break space and
// non-breaking hyphen units span their whole frame; any other macro start is one byte.
TextUnitKind ClassifyTextUnit(ByteView text, size_t& size, uint8_t& character,
                              std::string_view separators) noexcept;

// Collects the characters of ordinary units (and of separators when keepSeparators is set) into
// word (emptied first), adds their byte sizes to size and returns the kind of the unit it stopped
// before.
TextUnitKind ReadWord(ByteView text, foundation::Utf8String& word, size_t& size,
                      std::string_view separators, bool keepSeparators);

// View of a text's bytes, without its terminator.
inline ByteView BytesOf(const foundation::Utf8String& text) noexcept {
  return ByteView(reinterpret_cast<const uint8_t*>(text.CStr()), text.ByteLength());
}
inline ByteView BytesOf(std::string_view text) noexcept {
  return ByteView(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace orvyn::sheets
