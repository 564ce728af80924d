/*
 * Pins down the conversions between UTF-8, UTF-16, UTF-32 and the ANSI code page, together with
 * the validators and the length limiter. Most tests walk a table and send each row through several
 * entry points, such as the string class and the free function, which have to agree. Counting
 * calls with a null destination are checked against calls that really write. Malformed input gets
 * the most room, because each converter has its own rule for replacing, dropping or refusing it.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/text/tests/ansi_samples.h"
#include "foundation/text/utf8_codec.h"
#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {
namespace {

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters: with a signed char, a byte such as C3 would be negative and the
  // shift would index before the digits.
  for (unsigned char b : bytes) {
    if (!out.empty())
      out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// A valid pair joins into one code point: D83D and DE00 give 10000 + (3D << 10) + 200 = 1F600 in
// hex, four bytes. A high half without its partner disappears along with the unit after it, so
// D83D, A, C leaves only C. A lone low half is kept as a three-byte sequence.
TEST(Utf16ToUtf8, PairsLoneSurrogatesAndBrokenPairs) {
  struct Case {
    const char* name;
    std::u16string in;
    const char* hex;
  };
  const Case cases[] = {
      {"pair", {u'A', 0xD83D, 0xDE00, u'B'}, "41 F0 9F 98 80 42"},
      {"high then letter", {0xD83D, u'A', u'C'}, "43"},
      {"lone low", {0xDC00}, "ED B0 80"},
      {"high at the end", {u'x', 0xD800}, "78"},
      {"bmp", {0x00E9, 0x20AC}, "C3 A9 E2 82 AC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(Utf8String(c.in).CStr()), c.hex) << c.name;
    // No row holds a zero unit, so the pointer constructor must see the same text as the one that
    // takes a string.
    std::u16string zeroTerminated = c.in;
    EXPECT_EQ(Hex(Utf8String(zeroTerminated.c_str()).CStr()), c.hex) << c.name;
  }
}

// Three outcomes are kept apart. A stray byte or an overlong form becomes a star, a surrogate or a
// value beyond the range vanishes, and a complete macro is skipped whole. An overlong form costs
// one star in total, but a sequence cut by the terminator costs one star per byte. Some literals
// are split because a hex escape would swallow a following letter such as b.
TEST(Utf8ToUtf16, StrictDecodingMacrosAndRanges) {
  struct Case {
    const char* name;
    const char* in;
    std::u16string out;
  };
  // In the skipped macro the length byte 2 goes with a single payload byte before the closing 03.
  // When the closing byte is missing or the text ends first, the frame is read as ordinary text
  // and its opening 02 turns into a star.
  const Case cases[] = {
      {"plain", "a\xC3\xA9", u"a\u00E9"},
      {"stray continuation",
       "a\x80"
       "b",
       u"a*b"},
      {"pair", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
      {"encoded surrogate dropped", "x\xED\xA0\x80y", u"xy"},
      {"beyond range dropped", "x\xF4\x90\x80\x80y", u"xy"},
      {"five bytes dropped", "x\xF8\x88\x80\x80\x80y", u"xy"},
      {"macro skipped",
       "ab\x02\x2E\x02\x41\x03"
       "cd",
       u"abcd"},
      {"macro with packed length",
       "a\x02\x10\xF0\xD0"
       ""
       "\x03",
       u"a*\x10**\x03"},
      {"overlong slash",
       "a\xC0\xAF"
       "b",
       u"a*b"},
      {"overlong dot", "\xE0\x80\xAE", u"*"},
      {"cut by terminator", "ab\xE2\x82", u"ab**"},
      {"lead then ascii",
       "\xC3"
       "A",
       u"*A"},
      {"macro cut by terminator", "a\x02\x2E\x05xy", u"a*.\x05xy"},
      {"macro without end byte", "a\x02\x2E\x02zq", u"a*.*zq"},
      {"0xFE", "\xFE", u"*"},
  };
  for (const Case& c : cases) {
    std::u16string wide;
    Utf8String(c.in).ToWideString(wide);
    EXPECT_EQ(wide, c.out) << c.name;
    const size_t units = Utf8ToUtf16(c.in, nullptr);
    EXPECT_EQ(units, c.out.size()) << c.name;
    // The filler makes a missing terminator visible: the last element must have changed from # to
    // zero.
    std::u16string buffer(units + 1, u'#');
    EXPECT_EQ(Utf8ToUtf16(c.in, buffer.data()), units);
    EXPECT_EQ(buffer[units], 0) << c.name;
    EXPECT_EQ(buffer.substr(0, units), c.out) << c.name;
  }
}

// Both length bytes have to be read to jump over all 208 payload bytes and land on the closing 03;
// otherwise some of the p's would show up between x and y.
TEST(Utf8ToUtf16, SkipsMacrosWithMultiByteLengths) {
  std::string text = "x\x02\x10\xF0\xD0";  // payload length 208 in the packed form
  text += std::string(208, 'p');
  text += "\x03y";
  std::u16string wide;
  Utf8ToWideString(text.c_str(), wide);
  EXPECT_EQ(wide, u"xy");
}

// The initializer list keeps the zero inside the string, so the constructor really receives three
// units and stops by itself after the first.
TEST(Utf16ToUtf8, AZeroUnitEndsTheText) {
  const std::u16string withZero{u'a', u'\0', u'b'};
  EXPECT_EQ(Utf8String(withZero), "a");
  EXPECT_EQ(Utf8String(withZero).ByteLength(), 1u);
  EXPECT_EQ(WideStringToUtf8(withZero, nullptr), 3u);  // the free function counts every unit
}

TEST(Utf32, BothDirections) {
  std::u32string out;
  Utf8String("a\xC3\xA9\x80\xF0\x9F\x98\x80").ToUtf32String(out);
  EXPECT_EQ(out, (std::u32string{U'a', 0xE9, U'*', 0x1F600}));
  EXPECT_EQ(Hex(Utf8String(U"\u00E9\U0001F600").CStr()), "C3 A9 F0 9F 98 80");
  // A value above 7FFFFFFF has no encoded form, so it adds no bytes and the text continues with b.
  const char32_t tooLarge[] = {U'a', static_cast<char32_t>(0x80000000u), U'b', 0};
  EXPECT_EQ(Utf8String(tooLarge), "ab");
  std::string long300(300, 'k');
  Utf8String(long300.c_str()).ToUtf32String(out);
  EXPECT_EQ(out.size(), 300u);
}

// Covers the old six-byte range as well. Four bytes carry 21 bits, so 200000 is the first value
// that needs five. These low-level functions also take surrogates, which the UTF-16 converter
// drops.
TEST(EncodeDecode, ClassicForms) {
  struct Case {
    uint32_t cp;
    const char* hex;
  };
  const Case cases[] = {
      {0x41, "41"},
      {0x7FF, "DF BF"},
      {0x800, "E0 A0 80"},
      {0xD800, "ED A0 80"},
      {0x10FFFF, "F4 8F BF BF"},
      {0x200000, "F8 88 80 80 80"},
      {0x7FFFFFFF, "FD BF BF BF BF BF"},
  };
  for (const Case& c : cases) {
    // Zero filled, so the decoder finds a terminator even after the longest form of six bytes.
    char buf[8] = {};
    const size_t n = EncodeUtf8(c.cp, buf);
    EXPECT_EQ(Hex(std::string(buf, n)), c.hex);
    EXPECT_EQ(EncodeUtf8(c.cp, nullptr), n);
    uint32_t back = 0;
    EXPECT_EQ(DecodeUtf8(buf, &back), n);
    EXPECT_EQ(back, c.cp);
  }
  EXPECT_EQ(EncodeUtf8(0x80000000u, nullptr), 0u);
  EXPECT_EQ(EncodeUtf8Bmp(0x1F600, nullptr), 3u);  // low 16 bits only
  // Preset to a nonzero value to prove that the failed decode below writes 0.
  uint32_t cp = 1;
  EXPECT_EQ(DecodeUtf8("\x80", &cp), 1u);
  EXPECT_EQ(cp, 0u);
  EXPECT_EQ(DecodeUtf8("\xE2\x82", &cp), 2u);  // never past the terminator
}

// The letter is chosen at run time because the active code page differs between machines. The
// assertion stops the test before an absent letter is dereferenced.
TEST(AnsiConversions, GoThroughTheAnsiCodePageWithValidation) {
  EXPECT_TRUE(Utf8String::ConstructFromAnsiString("").IsEmpty());
  const auto letter = ansi_samples::NonAsciiLetter();
  ASSERT_TRUE(letter) << "the ANSI code page holds none of the sample letters";
  EXPECT_EQ(Utf8String::ConstructFromAnsiString("caf" + letter->ansi),
            ("caf" + letter->utf8).c_str());
  EXPECT_EQ(Utf8String::ConstructFormattedAnsi("%s!", letter->ansi.c_str()),
            (letter->utf8 + "!").c_str());
  // The old content must be replaced, not extended.
  std::string out = "old";
  EXPECT_EQ(std::string(Utf8String(("caf" + letter->utf8).c_str()).ToAnsiCStr(out)),
            "caf" + letter->ansi);
  // The macro leaves no trace in the ANSI form, while the stray byte turns into a star.
  EXPECT_STREQ(Utf8String("a\x02\x2E\x02x\x03"
                          "b\x80")
                   .ToAnsiCStr(out),
               "ab*");

  // Bytes the code page does not decode: nothing from the strict form, replacements from the
  // lenient one.
  if (const auto bad = ansi_samples::UndecodableBytes()) {
    // One bad byte empties the whole result, including the good part before it.
    EXPECT_TRUE(Utf8String::ConstructFromAnsiString("bad" + *bad).IsEmpty());
    Utf8String s;
    s.AssignAnsi(("ok" + *bad).c_str());
    EXPECT_EQ(s, ansi_samples::LenientAsUtf8("ok" + *bad).c_str());
    // Shows that the lenient form did not simply drop the bad bytes.
    EXPECT_NE(s, "ok");
  }
}

// The lenient check asks only whether a lead byte has enough bytes after it: C3 C3 passes, C3 at
// the end does not. The strict one also looks at continuation bytes, overlong forms, surrogates,
// the upper limit and the macro frame.
TEST(Validation, LenientAndStrict) {
  struct Case {
    const char* name;
    std::string bytes;
    bool lenient;
    bool strict;
  };
  const Case cases[] = {
      {"empty", "", true, true},
      {"ascii", "abc", true, true},
      {"lead alone", "a\xC3", false, false},
      {"overlong C0 80", "\xC0\x80", true, false},
      {"FE", "\xFE", false, false},
      {"surrogate", "\xED\xA0\x80", true, false},
      {"E0 overlong", "\xE0\x80\x80", true, false},
      {"F4 90", "\xF4\x90\x80\x80", true, false},
      {"F5", "\xF5\x80\x80\x80", true, false},
      {"ok four", "\xF0\x9F\x98\x80", true, true},
      {"macro", "a\x02\x2E\x02x\x03z", true, true},
      {"macro wrong code", "a\x02\x2F\x02x\x03z", true, false},
      {"macro without end", "a\x02\x2E\x02xz", true, false},
      {"macro cut", "a\x02\x2E", true, false},
      {"bad continuation", "\xC3\xC3", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8String(c.bytes.c_str()).IsValidUtf8(), c.lenient) << c.name;
    // With npos the terminator ends the check; the next line gives the exact size and must agree.
    EXPECT_EQ(IsValidTextBytes(c.bytes.c_str(), Utf8String::npos), c.strict) << c.name;
    EXPECT_EQ(IsValidTextBytes(c.bytes.data(), c.bytes.size()), c.strict) << c.name;
  }
  EXPECT_FALSE(IsValidTextBytes(nullptr, 3));
  EXPECT_TRUE(IsValidTextBytes("\xFF", 0));
  EXPECT_TRUE(IsValidTextBytes("ab\0\xFF", 4));   // passes at a zero byte
  EXPECT_FALSE(IsValidTextBytes("\xC3\xA9", 1));  // sequence beyond the count
}

// A limit inside a character moves back to where that character starts. For a followed by é, limit
// 2 falls on the second byte of é and gives 1.
TEST(Utf8FitLength, CutsOnlyBetweenCharacters) {
  struct Case {
    const char* text;
    size_t maxBytes;
    size_t expected;
  };
  const Case cases[] = {
      {"abc", 3, 3},
      {"abc", 2, 2},
      {"abc", Utf8String::npos, 3},
      {"", 0, 0},  // no limit; nothing to cut
      {"a\xC3\xA9", 2, 1},
      {"a\xC3\xA9", 3, 3},  // a cut inside é leaves it out
      {"\xE2\x82\xAC"
       "x",
       2, 0},
      {"\xE2\x82\xAC"
       "x",
       3, 3},
      {"\x80\x80\x80", 2, 0},  // continuation bytes only
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8FitLength(c.text, c.maxBytes), c.expected) << Hex(c.text) << " " << c.maxBytes;
  }
}

}  // namespace
}  // namespace orvyn::foundation
