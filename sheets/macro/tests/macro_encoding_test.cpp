/*
 * Checks the byte layer under macro text from the smallest part up: packed integers, the macro
 * frames that use them as lengths and payload, and the units and words text is split into. Packed
 * turns the buffer writer's result into a string and feeds both the integer and the frame tests.
 * Readers signal refusal by returning 0 or false, and the tests hold them to that on cut or broken
 * input.
 */
#include "sheets/macro/macro_encoding.h"

#include <gtest/gtest.h>

#include <vector>

#include "sheets/macro/macro_evaluator.h"
#include "sheets/macro/tests/test_bytes.h"

namespace orvyn::sheets {
namespace {

using testing::Bytes;
using testing::Hex;
using testing::ToStd;

std::string Packed(uint32_t value) {
  uint8_t buffer[PACKED_INT_MAX_SIZE] = {};
  const int length = WritePackedInt(buffer, value);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
}

TEST(PackedInt, WritesTheDocumentedForms) {
  // Up to 206 the single byte is value + 1. Above that a marker 0xF0 + mask - 1 comes first, where
  // bit i of mask is set if byte i of the value is nonzero, and the nonzero bytes follow from the
  // highest down. 0x00FF00FF has bytes 0 and 2, so mask 5 gives 0xF4, then FF FF.
  const struct {
    uint32_t value;
    std::string bytes;
  } cases[] = {
      {0, Bytes({0x01})},
      {206, Bytes({0xCF})},
      {207, Bytes({0xF0, 0xCF})},
      {255, Bytes({0xF0, 0xFF})},
      {256, Bytes({0xF1, 0x01})},
      {300, Bytes({0xF2, 0x01, 0x2C})},
      {65535, Bytes({0xF2, 0xFF, 0xFF})},
      {65536, Bytes({0xF3, 0x01})},
      {0x01000000, Bytes({0xF7, 0x01})},
      {0x01000001, Bytes({0xF8, 0x01, 0x01})},
      {0x00FF00FF, Bytes({0xF4, 0xFF, 0xFF})},
      {0xFFFFFFFF, Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(Packed(c.value)), Hex(c.bytes)) << c.value;
  }
}

// Every marker 0xF0-0xFE: a value with exactly the bytes of its mask set reads back whole.
TEST(PackedInt, RoundTripsOverEveryMarker) {
  for (unsigned mask = 1; mask <= 15; ++mask) {
    for (uint32_t fill : {0x01u, 0x7Fu, 0xFFu}) {
      uint32_t value = 0;
      for (int i = 0; i < 4; ++i) {
        if (mask & (1u << i))
          value |= fill << (8 * i);
      }
      // True for mask 1 with fills 0x01 and 0x7F; fill 0xFF gives 255, which is over the limit and
      // covers marker 0xF0.
      if (value <= PACKED_ONE_BYTE_MAX)
        continue;  // one-byte form, no marker
      const std::string bytes = Packed(value);
      ASSERT_EQ(static_cast<uint8_t>(bytes[0]), 0xF0 + mask - 1) << value;
      uint32_t read = 0;
      EXPECT_EQ(ReadPackedInt(BytesOf(bytes), read), static_cast<int>(bytes.size()));
      EXPECT_EQ(read, value);
      // Cut one byte short: the reader refuses instead of reading on.
      uint32_t untouched = 12345;
      EXPECT_EQ(
          ReadPackedInt(BytesOf(std::string_view(bytes).substr(0, bytes.size() - 1)), untouched),
          0);
      EXPECT_EQ(untouched, 12345u);
    }
  }
}

TEST(PackedInt, NonMarkerFirstBytesAreNotRead) {
  // 0xCF is 206 in one-byte form, yet it is refused here too, because this reader is for the
  // marker forms.
  for (int first : {0x00, 0x01, 0xCF, 0xEC, 0xFF}) {
    uint32_t value = 7;
    EXPECT_EQ(ReadPackedInt(BytesOf(Bytes({first, 0x05})), value), 0) << first;
    EXPECT_EQ(value, 7u);
  }
}

TEST(MacroFrame, ReadsWellFormedAndRefusesBrokenFrames) {
  MacroFrame frame;
  // Length byte 0x03 is 2 in one-byte form, so the payload is E8 02 and the frame ends after 6
  // bytes, before the 'x'.
  ASSERT_TRUE(ReadMacroFrame(BytesOf(Bytes({0x02, 0x20, 0x03, 0xE8, 0x02, 0x03, 'x'})), frame));
  EXPECT_EQ(frame.code, 0x20);
  EXPECT_EQ(frame.payloadOffset, 3u);
  EXPECT_EQ(frame.payloadLength, 2u);
  EXPECT_EQ(frame.size, 6u);

  std::string longPayload(300, 'a');
  // 300 takes three length bytes, so the frame is 2 + 3 + 300 + 1 = 306 bytes.
  const std::string longFrame = Bytes({0x02, 0x29}) + Packed(300) + longPayload + Bytes({0x03});
  ASSERT_TRUE(ReadMacroFrame(BytesOf(longFrame), frame));
  EXPECT_EQ(frame.payloadLength, 300u);
  EXPECT_EQ(frame.size, longFrame.size());

  const std::string broken[] = {
      Bytes({0x02}),                         // no code
      Bytes({0x02, 0x00, 0x01, 0x03}),       // zero code
      Bytes({0x02, 0x10}),                   // no length
      Bytes({0x02, 0x10, 0xF2, 0x01}),       // length cut short
      Bytes({0x02, 0x10, 0x05, 'a', 0x03}),  // payload past the end
      Bytes({0x02, 0x10, 0x01}),             // no end byte
      Bytes({0x02, 0x10, 0x01, 0x04}),       // wrong end byte
      Bytes({0x02, 0x10, 0xE8, 0x03}),       // length is not a stored number
  };
  for (const std::string& bytes : broken) {
    EXPECT_FALSE(ReadMacroFrame(BytesOf(bytes), frame)) << Hex(bytes);
  }
}

TEST(MacroEmit, WritesFramesOfTheRightLength) {
  foundation::Utf8String out;
  MacroEvaluator::EmitMacro(out, 0x1D);
  EXPECT_EQ(Hex(ToStd(out)), Hex(Bytes({0x02, 0x1D, 0x01, 0x03})));
  out.Clear();
  // The result is the payload size, 1 + 3 = 4, which the frame stores as 0x05.
  EXPECT_EQ(MacroEvaluator::EmitMacroNumbers(out, 0x1E, 5, 300), 4);
  EXPECT_EQ(Hex(ToStd(out)), Hex(Bytes({0x02, 0x1E, 0x05, 0x06, 0xF2, 0x01, 0x2C, 0x03})));
  out.Clear();
  EXPECT_EQ(MacroEvaluator::EmitMacroNumber(out, 0x11, 0x010070), 3);
  EXPECT_EQ(Hex(ToStd(out)), Hex(Bytes({0x02, 0x11, 0x04, 0xF4, 0x01, 0x70, 0x03})));
  out.Clear();
  // The byte goes out raw; packed as a number, 0xEC would become F0 EC.
  MacroEvaluator::EmitMacroByte(out, 0x13, 0xEC);
  EXPECT_EQ(Hex(ToStd(out)), Hex(Bytes({0x02, 0x13, 0x02, 0xEC, 0x03})));
}

TEST(TextUnits, ClassifiesEachKind) {
  const struct {
    std::string text;
    TextUnitKind kind;
    size_t size;
    uint8_t character;
  } cases[] = {
      {Bytes({'a'}), TEXT_UNIT_ORDINARY, 1, 'a'},
      {Bytes({0xE3}), TEXT_UNIT_ORDINARY, 1, 0xE3},
      {Bytes({' '}), TEXT_UNIT_SEPARATOR, 1, ' '},
      {Bytes({'\n'}), TEXT_UNIT_LINE_BREAK, 1, '\n'},
      {Bytes({'\r'}), TEXT_UNIT_LINE_BREAK, 1, '\r'},
      {Bytes({0x02, 0x16, 0x01, 0x03}), TEXT_UNIT_SOFT_HYPHEN, 4, 0x02},
      {Bytes({0x02, 0x1D, 0x01, 0x03}), TEXT_UNIT_ORDINARY, 4, 0x1D},
      {Bytes({0x02, 0x1F, 0x01, 0x03}), TEXT_UNIT_ORDINARY, 4, 0x1E},
      {Bytes({0x02, 0x10, 0x01, 0x03}), TEXT_UNIT_MACRO, 1, 0x02},
      {Bytes({0x02, 0x16}), TEXT_UNIT_MACRO, 1, 0x02},  // cut short
      {std::string(1, '\0'), TEXT_UNIT_END, 1, 0},
      {std::string(), TEXT_UNIT_END, 0, 0},
  };
  for (const auto& c : cases) {
    // No case expects 99, so an output left unset, for instance on empty text, would show.
    size_t size = 99;
    uint8_t character = 99;
    EXPECT_EQ(ClassifyTextUnit(BytesOf(c.text), size, character, " ,"), c.kind) << Hex(c.text);
    EXPECT_EQ(size, c.size) << Hex(c.text);
    EXPECT_EQ(character, c.character) << Hex(c.text);
  }
}

TEST(TextUnits, ReadWordStopsBeforeTheFirstBreak) {
  const std::string text = Bytes({"ab", 0x02, 0x1D, 0x01, 0x03, "c d", 0x02, 0x16, 0x01, 0x03});
  foundation::Utf8String word("stale");
  size_t size = 10;
  EXPECT_EQ(ReadWord(BytesOf(text), word, size, " ", false), TEXT_UNIT_SEPARATOR);
  // The four-byte macro enters the word as its code 0x1D but counts in full towards size. The size
  // is added to the caller's 10, while the stale word is replaced.
  EXPECT_EQ(ToStd(word), Bytes({"ab", 0x1D, "c"}));
  EXPECT_EQ(size, 10u + 2 + 4 + 1);

  size = 0;
  // With the flag set the space joins the word, and reading stops at the soft hyphen, whose 4
  // bytes stay uncounted.
  EXPECT_EQ(ReadWord(BytesOf(text), word, size, " ", true), TEXT_UNIT_SOFT_HYPHEN);
  EXPECT_EQ(ToStd(word), Bytes({"ab", 0x1D, "c d"}));
  EXPECT_EQ(size, text.size() - 4);
}

}  // namespace
}  // namespace orvyn::sheets
