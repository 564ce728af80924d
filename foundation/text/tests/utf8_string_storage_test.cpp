/*
 * These tests pin down where the text's bytes live: in the buffer inside the object or in a heap
 * block, and when that changes. Capacities show the rule, as a block is a multiple of 32 bytes and
 * ByteCapacity leaves one out for the terminator, so 96 bytes report 95. Pointer comparisons show
 * whether a block was handed over or copied. The later cases check the cached character count,
 * lengths set by hand and formatting.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {
namespace {

bool UsesInlineBuffer(const Utf8String& s) {
  // The inline bytes are part of the object, so a text pointer within the object's own address
  // range means that no heap block is in use.
  const auto* object = reinterpret_cast<const char*>(&s);
  return s.CStr() >= object && s.CStr() < object + sizeof(Utf8String);
}

TEST(Utf8StringStorage, NewTextIsEmptyAndInline) {
  Utf8String s;
  EXPECT_EQ(s.ByteLength(), 0u);
  EXPECT_EQ(s.CharCount(), 0u);
  EXPECT_STREQ(s.CStr(), "");
  EXPECT_EQ(s.ByteCapacity(), 63u);
  EXPECT_TRUE(UsesInlineBuffer(s));
}

TEST(Utf8StringStorage, GrowsExactlyToMultiplesOf32AndNeverShrinks) {
  Utf8String s(std::string(63, 'x').c_str());
  EXPECT_TRUE(UsesInlineBuffer(s));
  EXPECT_EQ(s.ByteCapacity(), 63u);
  s.PushBack('y');  // 65 bytes with the terminator
  EXPECT_FALSE(UsesInlineBuffer(s));
  EXPECT_EQ(s.ByteCapacity(), 95u);
  for (int i = 0; i < 31; ++i)
    s.PushBack('z');  // 96 bytes: still fits
  EXPECT_EQ(s.ByteCapacity(), 95u);
  s.PushBack('z');
  EXPECT_EQ(s.ByteCapacity(), 127u);  // one more block of 32, no doubling

  // Clear only resets the length, so the 128-byte block stays, and the short text assigned next is
  // written into it instead of going back inline.
  s.Clear();
  EXPECT_EQ(s.ByteLength(), 0u);
  EXPECT_EQ(s.ByteCapacity(), 127u);
  EXPECT_FALSE(UsesInlineBuffer(s));
  s = "short";
  EXPECT_EQ(s.ByteCapacity(), 127u);
  EXPECT_STREQ(s.CStr(), "short");
}

TEST(Utf8StringStorage, CopyGetsItsOwnRoundedBlockAndTheCachedCount) {
  Utf8String original(std::string(100, 'a').c_str());
  EXPECT_EQ(original.CharCount(), 100u);
  Utf8String copy(original);
  EXPECT_EQ(copy.ByteCapacity(), 127u);  // 101 rounded up to 128
  EXPECT_NE(copy.CStr(), original.CStr());
  EXPECT_EQ(copy, original);
  // Writing to the copy must leave the original alone, which fails if both share one block.
  copy[0] = 'b';
  EXPECT_EQ(original.ByteAt(0), 'a');
}

TEST(Utf8StringStorage, AppendAndSelfAppend) {
  Utf8String s("ab");
  s.Append(s);
  EXPECT_EQ(s, "abab");
  Utf8String big(std::string(40, 'q').c_str());
  big.Append(big);  // the block moves while the source is the text itself
  EXPECT_EQ(big, std::string(80, 'q').c_str());
  s += "c";
  s += 'd';
  // The explicit count keeps the zero byte inside the text, giving 4 + 1 + 1 + 3 = 9 bytes. The
  // comparison covers 10 to include the terminator.
  s.AppendBytes("e\0f", 3);
  EXPECT_EQ(s.ByteLength(), 9u);
  EXPECT_EQ(std::memcmp(s.CStr(), "ababcde\0f", 10), 0);
  EXPECT_EQ((Utf8String("x") + Utf8String("y") + "z"), "xyz");
}

TEST(Utf8StringStorage, SingleByteEdits) {
  Utf8String s("bc");
  // PushBack returns the stored length with the terminator: three bytes plus one.
  EXPECT_EQ(s.PushBack('d'), 4u);
  s.PushFront('a');
  EXPECT_EQ(s, "abcd");
  EXPECT_EQ(s.PopBack(), 'd');
  EXPECT_EQ(s.PopFront(), 'a');
  EXPECT_EQ(s, "bc");
  Utf8String accented("\xC3\xA9");
  // Pops work on bytes, not characters, so only the second half of the two-byte character comes
  // off.
  EXPECT_EQ(accented.PopBack(), 0xA9);
}

TEST(Utf8StringStorage, SwapExchangesInlineAndHeapTexts) {
  Utf8String small("tiny");
  Utf8String large(std::string(200, 'L').c_str());
  const char* largeBlock = large.CStr();
  small.Swap(large);
  EXPECT_EQ(small.CStr(), largeBlock);  // the block changed owner by pointer
  EXPECT_TRUE(UsesInlineBuffer(large));
  EXPECT_EQ(large, "tiny");
  EXPECT_EQ(small.ByteLength(), 200u);
  small.Swap(small);
  EXPECT_EQ(small.ByteLength(), 200u);
}

// std::vector moves its elements on growth only if the move constructor cannot throw; otherwise it
// copies a copyable type, and the block address checked in AGrowingVectorMovesItsTexts would
// change.
static_assert(std::is_nothrow_move_constructible_v<Utf8String>);
static_assert(std::is_nothrow_move_assignable_v<Utf8String>);

TEST(Utf8StringStorage, MoveTakesTheHeapBlockOrCopiesInlineBytesAndLeavesTheSourceEmpty) {
  // The two lengths fall on either side of the inline capacity, so each pass takes a different
  // branch of the move.
  for (size_t length : {size_t{5}, size_t{200}}) {
    SCOPED_TRACE(length);
    const std::string text(length, 'm');
    Utf8String source(text.c_str());
    const char* block = source.CStr();
    Utf8String moved(std::move(source));
    EXPECT_EQ(moved, text.c_str());
    EXPECT_EQ(moved.CharCount(), length);
    EXPECT_EQ(moved.CStr() == block, length > Utf8String::INLINE_CAPACITY);
    EXPECT_TRUE(UsesInlineBuffer(moved) == (length < Utf8String::INLINE_CAPACITY));
    // The source stays a usable empty text.
    EXPECT_TRUE(source.IsEmpty());
    EXPECT_TRUE(UsesInlineBuffer(source));
    source += "again";
    EXPECT_EQ(source, "again");

    // The target starts with its own heap block, so the move assignment must also release that
    // block, even when the incoming text is inline.
    Utf8String target(std::string(300, 't').c_str());
    target = std::move(moved);
    EXPECT_EQ(target, text.c_str());
    EXPECT_TRUE(moved.IsEmpty());
    // A self-move must keep the text, although moving normally empties the source.
    Utf8String& same = target;
    target = std::move(same);
    EXPECT_EQ(target, text.c_str());
  }
}

TEST(Utf8StringStorage, AGrowingVectorMovesItsTexts) {
  std::vector<Utf8String> texts;
  texts.emplace_back(std::string(100, 'v').c_str());
  const char* block = texts[0].CStr();
  for (int i = 0; i < 64; ++i)
    texts.emplace_back("x");
  EXPECT_EQ(texts[0].CStr(), block);
}

TEST(Utf8StringStorage, CharCountIsCachedAndRecountedAfterChanges) {
  Utf8String s("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");  // a é € 😀
  // The characters take 1 + 2 + 3 + 4 bytes.
  EXPECT_EQ(s.ByteLength(), 10u);
  EXPECT_EQ(s.CharCount(), 4u);
  s.AppendText("\xC3\xB1");
  EXPECT_EQ(s.CharCount(), 5u);
  s.AssignRepeated(70, '-');
  EXPECT_EQ(s.CharCount(), 70u);
  EXPECT_EQ(s.ByteCapacity(), 95u);
}

TEST(Utf8StringStorage, MalformedTextNeverStallsTheCount) {
  Utf8String s(
      "\x80\xFE\xFF"
      "a\xF0");  // stray bytes and a sequence cut by the terminator
  // Each of the five bytes counts as one character, including the lead byte that has nothing after
  // it.
  EXPECT_EQ(s.CharCount(), 5u);
}

TEST(Utf8StringStorage, ReserveAndSetByteLength) {
  Utf8String s("abc");
  s.Reserve(200);
  // Reserve rounds 200 up to 224, one of which is for the terminator.
  EXPECT_EQ(s.ByteCapacity(), 223u);
  EXPECT_EQ(s, "abc");
  std::memcpy(s.Data(), "hello", 6);
  // The length passed here includes the terminator that memcpy brought along, so 6 gives a
  // ByteLength of 5.
  s.SetByteLength(6, true);
  EXPECT_EQ(s.ByteLength(), 5u);
  EXPECT_EQ(s.CharCount(), 5u);
}

TEST(Utf8StringStorage, FormatHasNoFixedCeiling) {
  EXPECT_EQ(Utf8String::ConstructFormatted("%d-%s", 42, "x"), "42-x");
  const std::string longText(5000, 'w');
  Utf8String s;
  s.AssignFormat("[%s]", longText.c_str());
  EXPECT_EQ(s.ByteLength(), 5002u);
  Utf8String self("me");
  self.AssignFormat("%s and %s", self.CStr(), self.CStr());  // arguments inside the text
  EXPECT_EQ(self, "me and me");
}

}  // namespace
}  // namespace orvyn::foundation
