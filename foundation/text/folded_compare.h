#pragma once
// Case-insensitive, accent-aware comparison of UTF-8 texts over two 80-entry Latin tables.
#include <cstddef>
#include <cstdint>

namespace orvyn::foundation {

inline constexpr size_t LATIN_TABLE_SIZE = 80;
// Accented letters sort just before their base letter.
extern const uint8_t LatinCollation[LATIN_TABLE_SIZE];
// Accented letters compare equal to their base letter.
extern const uint8_t LatinFolding[LATIN_TABLE_SIZE];

// Length of the character at text (1-6, or -1 for a byte that cannot start one) and its key.
int FoldedCharKey(const uint8_t* table, const char* text, int64_t* key) noexcept;

// -1, 0 or 1. fold false: LatinCollation, true: LatinFolding.
int CompareUtf8Folded(const char* a, const char* b, bool fold) noexcept;
// As CompareUtf8Folded, but equal as soon as byteCount bytes of b have been consumed.
int CompareUtf8FoldedN(const char* a, const char* b, size_t byteCount, bool fold) noexcept;

}  // namespace orvyn::foundation
