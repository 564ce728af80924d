/*
 * Compares two UTF-8 texts character by character through numeric keys. FoldedCharKey turns a
 * Latin letter into its table entry plus 64 and other characters into their bytes read as one
 * number. CompareUtf8FoldedN walks both texts until two keys differ, both texts end or the byte
 * limit is reached; the remaining functions forward to it. The choice of table alone decides
 * whether accents count.
 */
#include "foundation/text/folded_compare.h"

#include "foundation/text/utf8_codec.h"
#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {

// Entries 1-26: A-Z; entries 32-63: the Latin-1 rows U+00C0-U+00DF (capital and small letter of a
// row share an entry). The other entries are never read.
const uint8_t LatinCollation[LATIN_TABLE_SIZE] = {
    0,                                                               // 0
    8,  9,  11, 12, 17, 18, 19, 20, 25, 26, 27, 28, 29,              // A-M
    31, 37, 40, 41, 42, 44, 45, 50, 51, 52, 53, 55, 56,              // N-Z
    0,  0,  0,  0,  0,                                               // 27-31
    1,  2,  3,  4,  5,  6,  7,  10, 13, 14, 15, 16, 21, 22, 23, 24,  // À-Ï
    0,  30, 32, 33, 34, 35, 36, 0,  0,  46, 47, 48, 49, 54, 0,  43,  // Ð-ß
};

// An accented letter carries the number of its base letter: É, entry 41, holds 5 just as E does,
// so both get the key 69.
const uint8_t LatinFolding[LATIN_TABLE_SIZE] = {
    0,                                                               // 0
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,              // A-M
    14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,              // N-Z
    0,  0,  0,  0,  0,                                               // 27-31
    1,  1,  1,  1,  1,  1,  1,  3,  5,  5,  5,  5,  9,  9,  9,  9,   // À-Ï
    4,  14, 15, 15, 15, 15, 15, 27, 15, 21, 21, 21, 21, 19, 19, 19,  // Ð-ß
};

int FoldedCharKey(const uint8_t* table, const char* text, int64_t* key) noexcept {
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  const uint8_t b0 = p[0];
  if (b0 >= 'A' && b0 <= 'Z') {
    *key = table[b0 - 64] + 64;
    return 1;
  }
  if (b0 >= 'a' && b0 <= 'z') {
    *key = table[b0 - 96] + 64;
    return 1;
  }
  // Capitals of the Latin-1 row land on entries 32 to 63. È is C3 88, so 0x88 - 96 = 40;
  // LatinCollation holds 13 there and the key is 77, between D (76) and E (81). Reading p[1] stays
  // inside the text because b0 is not the terminator.
  if (b0 == 0xC3 && p[1] >= 0x80 && p[1] <= 0x9F) {
    *key = table[p[1] - 96] + 64;
    return 2;
  }
  // Subtracting 128 puts a small letter on its capital's entry: é is C3 A9, and 0xA9 - 128 = 41,
  // the entry of É.
  if (b0 == 0xC3 && p[1] >= 0xA0 && p[1] <= 0xBF) {
    *key = table[p[1] - 128] + 64;
    return 2;
  }
  const size_t len = Utf8SequenceLength(b0);
  if (len == 0) {
    *key = b0;
    return -1;
  }
  int64_t value = 0;
  size_t i = 0;
  for (; i < len; ++i) {
    if (i > 0 && p[i] == 0)
      break;  // cut short by the terminator: the key ends there
    // The first byte ends up highest, so keys of equal length sort in byte order: E4 B8 AD becomes
    // 0xE4B8AD. Six bytes still fit into the 64-bit key.
    value = (value << 8) | p[i];
  }
  *key = value;
  return static_cast<int>(i);
}

int CompareUtf8FoldedN(const char* a, const char* b, size_t byteCount, bool fold) noexcept {
  const uint8_t* table = fold ? LatinFolding : LatinCollation;
  size_t consumedB = 0;
  while (*a != 0 || *b != 0) {
    // The limit is tested between characters and counts bytes of b only. A character that starts
    // before the limit is compared whole, and a limit of 0 makes any two texts equal.
    if (consumedB >= byteCount)
      return 0;
    int64_t keyA = 0;
    int64_t keyB = 0;
    // A text that has ended keeps the key 0, below that of any character, so "ab" sorts before
    // "abc".
    const int lenA = *a != 0 ? FoldedCharKey(table, a, &keyA) : 0;
    const int lenB = *b != 0 ? FoldedCharKey(table, b, &keyB) : 0;
    if (keyA != keyB)
      return keyA < keyB ? -1 : 1;
    // A byte that cannot start a character is consumed alone.
    a += lenA > 0 ? lenA : (*a != 0 ? 1 : 0);
    // Both texts need this one-byte step: adding the -1 of an invalid byte would move the pointer
    // backwards.
    const size_t stepB = lenB > 0 ? static_cast<size_t>(lenB) : (*b != 0 ? 1u : 0u);
    b += stepB;
    consumedB += stepB;
  }
  return 0;
}

int CompareUtf8Folded(const char* a, const char* b, bool fold) noexcept {
  return CompareUtf8FoldedN(a, b, Utf8String::npos, fold);
}

int Utf8String::CompareFolded(const Utf8String& a, const Utf8String& b, bool fold) {
  return CompareUtf8Folded(a.CStr(), b.CStr(), fold);
}

int Utf8String::CompareFoldedN(const Utf8String& a, const Utf8String& b, size_t byteCount,
                               bool fold) {
  return CompareUtf8FoldedN(a.CStr(), b.CStr(), byteCount, fold);
}

}  // namespace orvyn::foundation
