/*
 * Checks the Base64 encoder and decoder on raw buffers, then the string, text and byte forms built
 * for callers. The helpers Encode and Decode call each function twice, first with a null output to
 * learn the size and then to fill a string of that size, so each use also checks that the two
 * answers agree. The later tests compare the overloads with one another on the same input.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/codec/base64.h"
#include "foundation/codec/base64_text.h"
#include "foundation/text/tests/ansi_samples.h"

namespace orvyn::foundation {
namespace {

std::string Encode(const std::string& bytes) {
  std::string text(Base64UrlEncode(bytes.data(), bytes.size(), nullptr), '?');
  EXPECT_EQ(Base64UrlEncode(bytes.data(), bytes.size(), text.data()), text.size());
  return text;
}

// The default length is clamped to the text, while a shorter one lets a test cut the input off in
// the middle.
std::string Decode(const std::string& text, size_t length = std::string::npos) {
  const size_t n = std::min(length, text.size());
  std::string bytes(Base64UrlDecode(text.data(), n, nullptr), '?');
  EXPECT_EQ(Base64UrlDecode(text.data(), n, bytes.data()), bytes.size());
  return bytes;
}

TEST(Base64, EncodesWithPaddingInTheUrlAlphabet) {
  struct Case {
    std::string bytes;
    const char* text;
  };
  // The bytes FB FF split into 111110, 111111 and 1111 padded with two zero bits: 62, 63 and 60,
  // which are '-', '_' and '8'. The twelve-byte row yields the values 0 to 15 in order.
  const Case cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xFB\xFF", 2), "-_8="},
      {std::string("\x00\x10\x83\x10\x51\x87\x20\x92\x8B\x30\xD3\x8F", 12), "ABCDEFGHIJKLMNOP"},
      {std::string("\xF3\xEF\xFF", 3), "8-__"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encode(c.bytes), c.text);
  }
}

TEST(Base64, DecodesUntilPaddingOrAForeignCharacter) {
  struct Case {
    const char* label;
    std::string text;
    std::string bytes;
  };
  // A lone last character carries six bits, too few for a byte, so it yields nothing. The row with
  // a zero byte gives its length, 9, because a plain literal would end at the zero.
  const Case cases[] = {
      {"whole groups", "Zm9vYmFy", "foobar"},
      {"padded", "Zm9vYg==", "foob"},
      {"padding left out", "Zm9vYmE", "fooba"},
      {"lone last character dropped", "Zm9vY", "foo"},
      {"stops at the first '='", "Zm8=Zm9v", "fo"},
      {"stops at a blank", "Zm9v YmFy", "foo"},
      {"stops at a line break", "Zm9v\nYmFy", "foo"},
      {"stops at a zero byte", std::string("Zm9v\0YmFy", 9), "foo"},
      {"stops at a high byte", "Zm9v\xC3\xA9YmFy", "foo"},
      {"url alphabet", "-_8=", std::string("\xFB\xFF", 2)},
      {"standard alphabet", "+/8=", std::string("\xFB\xFF", 2)},
      {"mixed alphabets", "8+_/", std::string("\xF3\xEF\xFF", 3)},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.text), c.bytes) << c.label;
  }
  EXPECT_EQ(Decode("Zm9vYmFy", 4), "foo") << "never reads past the length";
}

TEST(Base64, RoundTripsEveryByteValue) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) {
    bytes += static_cast<char>(i);
  }
  // 37 leaves 1 when divided by 3, so the lengths 0, 37 and 74 need no, two and one padding
  // characters, and the cycle repeats.
  for (size_t length = 0; length <= bytes.size(); length += 37) {
    const std::string part = bytes.substr(0, length);
    EXPECT_EQ(Decode(Encode(part)), part) << length;
  }
}

TEST(Base64Text, EncodeForms) {
  // The length is given because the first byte is zero and would otherwise end the string at once.
  const std::string bytes("\x00\xFB\xFF", 3);
  EXPECT_EQ(Base64EncodeString(bytes.data(), bytes.size()), "APv_");
  EXPECT_EQ(Base64EncodeString(bytes), "APv_");
  EXPECT_EQ(Base64EncodeString(Utf8String("h\xC3\xA9")), "aMOp");
  EXPECT_STREQ(Base64EncodeText("hi", 2).CStr(), "aGk=");
}

TEST(Base64Text, DecodeForms) {
  // An ANSI text followed by a zero byte and more; the text forms read it in the ANSI code page.
  const auto letter = ansi_samples::NonAsciiLetter();
  ASSERT_TRUE(letter) << "the ANSI code page holds none of the sample letters";
  const std::string ansi = "h" + letter->ansi;
  const std::string utf8 = "h" + letter->utf8;
  // The count of 5 keeps the zero byte in front of "tail"; the text forms must stop there.
  const std::string text = Base64EncodeString(ansi + std::string("\0tail", 5));
  EXPECT_STREQ(Base64DecodeText(text.data(), text.size()).CStr(), utf8.c_str());
  EXPECT_EQ(Base64DecodeString(text), utf8);
  EXPECT_EQ(Base64DecodeString(text.data(), text.size()), utf8);
  EXPECT_EQ(Base64DecodeString(Utf8String(text.c_str())), utf8);

  // The byte forms neither convert nor stop: they return the ANSI bytes, the zero and the tail as
  // encoded.
  std::vector<uint8_t> exact(ansi.begin(), ansi.end());
  exact.insert(exact.end(), {0, 't', 'a', 'i', 'l'});
  EXPECT_EQ(Base64DecodeBytes(text), exact);
  EXPECT_EQ(Base64DecodeBytes(text.data(), text.size()), exact);
  EXPECT_EQ(Base64DecodeBytes(text.data(), text.data() + text.size()), exact);
  EXPECT_EQ(Base64DecodeBytes(Utf8String(text.c_str())), exact);

  // Bytes that are no valid text give an empty text; the byte form keeps them.
  if (const auto bad = ansi_samples::UndecodableBytes()) {
    const std::string invalid = Base64EncodeString(*bad);
    EXPECT_TRUE(Base64DecodeText(invalid.data(), invalid.size()).IsEmpty());
    EXPECT_EQ(Base64DecodeString(invalid), "");
  }
  const std::string raw = Base64EncodeString(std::string("\xFF\xFE", 2));
  EXPECT_EQ(Base64DecodeBytes(raw), (std::vector<uint8_t>{0xFF, 0xFE}));
}

}  // namespace
}  // namespace orvyn::foundation
