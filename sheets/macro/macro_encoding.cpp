/*
 * Reads and writes the byte form of macros and splits text into units for collecting words.
 * ReadMacroFrame gets its length from ReadStoredLength, which falls back to ReadPackedInt;
 * ClassifyTextUnit builds on those frames, and ReadWord steps through a text with it. The
 * functions share no state. The integer and frame readers return 0 or false on cut-short input and
 * set their result only on success.
 */
#include "sheets/macro/macro_encoding.h"

namespace orvyn::sheets {

int ReadPackedInt(ByteView bytes, uint32_t& value) noexcept {
  if (bytes.empty() || bytes[0] < EXPR_PACKED_FIRST || bytes[0] > EXPR_PACKED_LAST) {
    return 0;
  }
  // Subtracting 0xEF turns the marker into a four-bit mask of the value bytes that follow, highest
  // first; a byte left out is zero. F4 01 02 gives mask 5, so 0x01 lands in bits 16-23 and 0x02 in
  // bits 0-7: 0x00010002, with three bytes used.
  const unsigned mask = bytes[0] - 0xEFu;
  uint32_t result = 0;
  size_t used = 1;
  for (int i = 3; i >= 0; --i) {
    if ((mask & (1u << i)) == 0) {
      continue;
    }
    if (used >= bytes.size()) {
      return 0;
    }
    result |= static_cast<uint32_t>(bytes[used]) << (8 * i);
    ++used;
  }
  value = result;
  return static_cast<int>(used);
}

int WritePackedInt(std::span<uint8_t, PACKED_INT_MAX_SIZE> buffer, uint32_t value) noexcept {
  // Adding 1 keeps zero out of the first byte: 0 is written as 0x01 and 206 as 0xCF.
  // ReadStoredLength accepts literals up to 0xD7, but 207 is already written as F0 CF.
  if (value <= PACKED_ONE_BYTE_MAX) {
    buffer[0] = static_cast<uint8_t>(value + 1);
    return 1;
  }
  unsigned mask = 0;
  for (int i = 0; i < 4; ++i) {
    if (((value >> (8 * i)) & 0xFFu) != 0) {
      mask |= 1u << i;
    }
  }
  // The mask cannot be zero here because value exceeds 206, so the marker stays within 0xF0-0xFE
  // and never becomes EXPR_STRING.
  buffer[0] = static_cast<uint8_t>(0xF0u + (mask - 1));
  int length = 1;
  for (int i = 3; i >= 0; --i) {
    if ((mask & (1u << i)) != 0) {
      buffer[static_cast<size_t>(length++)] = static_cast<uint8_t>(value >> (8 * i));
    }
  }
  return length;
}

int AppendPackedInt(foundation::Utf8String& out, uint32_t value) {
  uint8_t buffer[PACKED_INT_MAX_SIZE];
  const int length = WritePackedInt(buffer, value);
  out.AppendBytes(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
  return length;
}

int ReadStoredLength(ByteView bytes, uint32_t& value) noexcept {
  if (bytes.empty()) {
    return 0;
  }
  if (bytes[0] >= EXPR_LITERAL_FIRST && bytes[0] <= EXPR_LITERAL_LAST) {
    value = bytes[0] - 1u;
    return 1;
  }
  return ReadPackedInt(bytes, value);
}

bool ReadMacroFrame(ByteView text, MacroFrame& frame) noexcept {
  if (text.size() < 2 || text[0] != MACRO_START || text[1] == 0) {
    return false;
  }
  uint32_t length = 0;
  const int lengthSize = ReadStoredLength(text.subspan(2), length);
  if (lengthSize == 0) {
    return false;
  }
  const size_t payloadOffset = 2 + static_cast<size_t>(lengthSize);
  // The payload and the end byte must both lie inside the view.
  if (text.size() - payloadOffset < static_cast<size_t>(length) + 1) {
    return false;
  }
  if (text[payloadOffset + length] != MACRO_END) {
    return false;
  }
  frame.code = text[1];
  frame.payloadOffset = payloadOffset;
  frame.payloadLength = length;
  frame.size = payloadOffset + length + 1;
  return true;
}

bool IsTextExpressionStart(uint8_t byte) noexcept {
  return byte == EXPR_LSTR || byte == EXPR_GSTR || byte == EXPR_STRING;
}

bool IsStackColorMarker(uint8_t byte) noexcept {
  return byte == EXPR_STACKCOLOR;
}

TextUnitKind ClassifyTextUnit(ByteView text, size_t& size, uint8_t& character,
                              std::string_view separators) noexcept {
  if (text.empty() || text[0] == 0) {
    size = text.empty() ? 0 : 1;
    character = 0;
    return TEXT_UNIT_END;
  }
  const uint8_t byte = text[0];
  character = byte;
  size = 1;
  if (byte == MACRO_START) {
    MacroFrame frame;
    // A start byte without a readable frame still counts as a one-byte macro, so a caller stepping
    // by size moves on.
    if (!ReadMacroFrame(text, frame)) {
      return TEXT_UNIT_MACRO;
    }
    switch (frame.code) {
      case MACRO_SOFT_HYPHEN:
        size = frame.size;
        return TEXT_UNIT_SOFT_HYPHEN;
      case MACRO_NBSP:
        size = frame.size;
        character = 0x1D;
        return TEXT_UNIT_ORDINARY;
      case MACRO_NONBREAKING_HYPHEN:
        size = frame.size;
        character = 0x1E;
        return TEXT_UNIT_ORDINARY;
      default:
        return TEXT_UNIT_MACRO;
    }
  }
  if (byte == '\n' || byte == '\r') {
    return TEXT_UNIT_LINE_BREAK;
  }
  if (separators.find(static_cast<char>(byte)) != std::string_view::npos) {
    return TEXT_UNIT_SEPARATOR;
  }
  return TEXT_UNIT_ORDINARY;
}

TextUnitKind ReadWord(ByteView text, foundation::Utf8String& word, size_t& size,
                      std::string_view separators, bool keepSeparators) {
  word.Clear();
  size_t position = 0;
  for (;;) {
    size_t unitSize = 0;
    uint8_t character = 0;
    const TextUnitKind kind =
        ClassifyTextUnit(text.subspan(position), unitSize, character, separators);
    const bool take = kind == TEXT_UNIT_ORDINARY || (kind == TEXT_UNIT_SEPARATOR && keepSeparators);
    if (!take) {
      return kind;
    }
    word.PushBack(static_cast<char>(character));
    // size grows by the whole frame while word gains one character: the no-break space 02 1D 01 03
    // adds 4 to size. Earlier contents of size are kept.
    size += unitSize;
    position += unitSize;
  }
}

}  // namespace orvyn::sheets
