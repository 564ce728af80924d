// Random bytes through every converter and walker: run under the sanitizers, any over-read, stall
// or undefined arithmetic shows up here. The seed is fixed so a failure reproduces.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/text/folded_compare.h"
#include "foundation/text/star_pattern.h"
#include "foundation/text/text_split.h"
#include "foundation/text/utf8_codec.h"
#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {
namespace {

// Bytes drawn mostly from the ranges that steer the decoders: macro frames, lead bytes,
// continuation bytes and a little ASCII.
std::string RandomBytes(std::mt19937& rng, size_t maxLength) {
  // No entry is zero, which matters to the callers: they hand the result on through c_str(), where
  // a zero byte would end the text early.
  static const uint8_t interesting[] = {0x02, 0x03, 0x2E, 0x01, 0xCF, 0xD0, 0xF0, 0xF3, 0xFE,
                                        0xFF, 0x80, 0xBF, 0xC0, 0xC3, 0xE0, 0xED, 0xF4, 0xF8,
                                        0xFC, '*',  '/',  ' ',  'a',  '-',  '0',  'x'};
  std::uniform_int_distribution<size_t> length(0, maxLength);
  std::uniform_int_distribution<int> pick(0, 3);
  std::uniform_int_distribution<size_t> interestingIndex(0, sizeof interesting - 1);
  // Starts at 1 to keep zero bytes out here as well.
  std::uniform_int_distribution<int> anyByte(1, 255);
  std::string bytes(length(rng), 'a');
  // About one byte in four comes from the full range 1 to 255, the other three from the table, so
  // broken and half-complete sequences turn up far more often than with uniform bytes.
  for (char& b : bytes) {
    b = static_cast<char>(pick(rng) == 0 ? anyByte(rng) : interesting[interestingIndex(rng)]);
  }
  return bytes;
}

TEST(RandomizedInput, ConvertersAndWalkersStayInBounds) {
  // The generator's raw output is fixed by the standard, but the distributions are not, so the
  // same rounds repeat only with the same standard library.
  std::mt19937 rng(20261214);
  for (int round = 0; round < 3000; ++round) {
    // Every tenth round, starting with round 0, may reach 400 bytes; the rest stay at 24 or fewer,
    // which keeps the many quadratic searches cheap.
    const std::string bytes = RandomBytes(rng, round % 10 == 0 ? 400 : 24);
    const Utf8String text(bytes.c_str());
    const Utf8String other(RandomBytes(rng, 8).c_str());

    std::u16string wide;
    text.ToWideString(wide);
    // The null destination asks for the count alone. It leaves out the terminator, hence the extra
    // element in the buffer below.
    const size_t units = Utf8ToUtf16(text.CStr(), nullptr);
    ASSERT_EQ(units, wide.size());
    std::vector<char16_t> buffer(units + 1);
    ASSERT_EQ(Utf8ToUtf16(text.CStr(), buffer.data()), units);
    ASSERT_EQ(std::u16string(buffer.data(), units), wide);

    // What the UTF-16 form holds is well formed, so it survives the way back and forth.
    const Utf8String back(wide);
    // The strict check can be demanded here, though not of the random text: decoding drops encoded
    // surrogates, so the wide form holds only complete pairs.
    ASSERT_TRUE(IsValidTextBytes(back.CStr(), Utf8String::npos));
    std::u16string again;
    back.ToWideString(again);
    ASSERT_EQ(again, wide);

    // From here on most results are discarded. The calls only have to return and stay within their
    // buffers.
    std::u32string utf32;
    text.ToUtf32String(utf32);
    std::string ansi;
    text.ToAnsiCStr(ansi);
    (void)Utf8String::ConstructFromAnsiString(bytes);
    Utf8String assigned;
    assigned.AssignAnsi(bytes.c_str());
    (void)text.IsValidUtf8();
    (void)IsValidTextBytes(bytes.data(), bytes.size());

    const size_t count = text.CharCount();
    // Each character takes at least one byte, even a malformed one.
    ASSERT_LE(count, text.ByteLength());
    // Runs to count inclusive, so the index one past the last character is read too.
    for (size_t i = 0; i <= count; ++i)
      (void)text.CharAt(i);
    (void)text.Find(other, round % 5);
    (void)text.ReverseFind(other, Utf8String::npos);
    (void)text.FindEx(other, round % 3, round % 2 == 0);
    (void)text.ReverseFindEx(other, Utf8String::npos, round % 2 == 0);
    (void)text.FindFirstOf(other, 0);
    (void)text.FindLastNotOf(other, Utf8String::npos);
    (void)text.FindFirstNotInSet(other, 1);
    (void)text.FindLastInSet(other, Utf8String::npos);
    (void)text.Substr(round % 4, round % 7);
    (void)text.TruncatedToBytes(round % 13);
    (void)text.IsNumber(true);
    (void)text.ToInt(round % 37);
    (void)CompareUtf8Folded(text.CStr(), other.CStr(), round % 2 == 0);
    (void)CompareUtf8FoldedN(text.CStr(), other.CStr(), round % 9, round % 2 == 1);
    (void)MatchStarPattern(text.CStr(), other.CStr());

    // Edits go to a copy because the splitters below still need the original. Each step works on
    // what the previous one left, malformed sequences included.
    Utf8String edited(text);
    edited.ToUpperCase(round % 2 == 0, round % 3 == 0, true, nullptr);
    edited.ToLowerCase();
    edited.HiraganaToKatakana();
    edited.FullWidthToHalfWidth();
    edited.Erase(round % 3, round % 4);
    edited.Insert(round % 2, other);
    if (!other.IsEmpty())
      edited.ReplaceAll(other, Utf8String("r"));
    // The byte after the last one must still be the terminator once all the edits have shifted,
    // shrunk or grown the buffer.
    ASSERT_EQ(edited.ByteAt(edited.ByteLength()), 0);

    std::vector<Utf8String> pieces;
    // Both splitters append to the same vector, so the second one starts with a filled list.
    SplitByAnyOf(text, other, pieces);
    SplitTokens(text, other, pieces);
  }
}

// Surrogates land in random order, so pairs, reversed pairs and lone halves all occur. One unit in
// six is a high half, one a low half, one any nonzero value, and the remaining three are plain
// characters.
TEST(RandomizedInput, Utf16WithStraySurrogates) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pick(0, 5);
  for (int round = 0; round < 2000; ++round) {
    std::u16string units(static_cast<size_t>(round % 17), u'a');
    for (char16_t& u : units) {
      switch (pick(rng)) {
        case 0:
          u = static_cast<char16_t>(0xD800 + rng() % 0x400);
          break;
        case 1:
          u = static_cast<char16_t>(0xDC00 + rng() % 0x400);
          break;
        case 2:
          u = static_cast<char16_t>(1 + rng() % 0xFFFF);
          break;
        default:
          u = static_cast<char16_t>(0x20 + rng() % 0x60);
          break;
      }
    }
    const Utf8String text(units);
    // The two lengths agree only because no unit is zero: the constructor would stop at one, while
    // the free function counts it.
    ASSERT_EQ(text.ByteLength(), WideStringToUtf8(units, nullptr));
    // This has to be the lenient check. A lone low surrogate is written as three bytes, which the
    // strict check rejects.
    ASSERT_TRUE(text.IsValidUtf8());
  }
}

}  // namespace
}  // namespace orvyn::foundation
