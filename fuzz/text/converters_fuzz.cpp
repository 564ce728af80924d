// Arbitrary bytes through the UTF-8 converters, validators and character walkers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/text/folded_compare.h"
#include "foundation/text/star_pattern.h"
#include "foundation/text/text_split.h"
#include "foundation/text/utf8_codec.h"
#include "foundation/text/utf8_string.h"

using orvyn::foundation::Utf8String;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace f = orvyn::foundation;
  // The first zero byte (if any) splits the input into a text and a second text used as a
  // needle, set or pattern.
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // For the input "ab", zero, "cd", zero, "e", first is "ab" and second is everything after the
  // first zero. Without a zero, first is the whole input and second is empty.
  const size_t cut = bytes.find('\0');
  const std::string first = bytes.substr(0, cut);
  const std::string second = cut == std::string::npos ? std::string() : bytes.substr(cut + 1);

  (void)f::IsValidTextBytes(bytes.data(), bytes.size());
  // Both strings are built from C strings, so a further zero in second ends other there: "cd" in
  // the example above.
  const Utf8String text(first.c_str());
  const Utf8String other(second.c_str());

  std::u16string wide;
  text.ToWideString(wide);
  // With a null destination the converter only counts. The count leaves out the terminating zero,
  // which is why it must equal wide.size() and why the buffer below has one unit more.
  const size_t units = f::Utf8ToUtf16(text.CStr(), nullptr);
  if (units != wide.size())
    std::abort();
  std::vector<char16_t> buffer(units + 1);
  f::Utf8ToUtf16(text.CStr(), buffer.data());
  // The round trip is compared as UTF-16 and not against the input bytes, so malformed input may
  // change in the first conversion, but its converted form must then stay the same.
  const Utf8String back(wide);
  std::u16string again;
  back.ToWideString(again);
  if (again != wide)
    std::abort();

  std::u32string utf32;
  text.ToUtf32String(utf32);
  std::string ansi;
  text.ToAnsiCStr(ansi);
  (void)Utf8String::ConstructFromAnsiString(first);
  (void)text.IsValidUtf8();

  // The raw input read as UTF-16 units.
  std::u16string units16(size / 2, u'\0');
  for (size_t i = 0; i < units16.size(); ++i) {
    // Units are read low byte first, so the bytes 41 00 give 'A'. An odd last byte is left out: 5
    // bytes make 2 units.
    units16[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  const Utf8String fromWide(units16);
  // The count is taken through a plain pointer and so ends at the first zero unit. The string
  // built from units16 must have that same length.
  if (fromWide.ByteLength() != f::Utf16ToUtf8(units16.c_str(), nullptr))
    std::abort();

  const size_t count = text.CharCount();
  // The loop includes index count, one past the last character, to try the end case. The limit of
  // 64 keeps long inputs quick.
  for (size_t i = 0; i <= count && i < 64; ++i)
    (void)text.CharAt(i);
  (void)text.Find(other, 1);
  (void)text.ReverseFind(other, Utf8String::npos);
  (void)text.FindLastInSet(other, Utf8String::npos);
  (void)text.FindFirstNotOf(other, 0);
  (void)text.TruncatedToBytes(size % 17);
  (void)text.IsNumber(true);
  (void)text.ToInt(0);
  (void)f::CompareUtf8Folded(text.CStr(), other.CStr(), size % 2 == 0);
  (void)f::MatchStarPattern(text.CStr(), other.CStr());

  // The edits build on each other, each working on what the one before left.
  Utf8String edited(text);
  edited.ToUpperCase(false, false, true, nullptr);
  edited.FullWidthToHalfWidth();
  edited.HiraganaToKatakana();
  if (!other.IsEmpty())
    edited.ReplaceAll(other, Utf8String("x"));
  std::vector<Utf8String> pieces;
  f::SplitByAnyOf(text, other, pieces);
  // The vector still holds what the first split left in it when the second one gets it.
  f::SplitTokens(text, other, pieces);
  return 0;
}
