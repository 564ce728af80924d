#pragma once
// Free encoding functions between UTF-8, UTF-16 and UTF-32, used by Utf8String.
// Output pointers may be null: the functions then only count.
#include <cstddef>
#include <cstdint>
#include <string>

namespace orvyn::foundation {

// Length of a UTF-8 sequence from its lead byte: 1-6, or 0 for 0x80-0xBF, 0xFE and 0xFF.
size_t Utf8SequenceLength(uint8_t leadByte) noexcept;

// Length of the longest prefix of the n bytes at bytes that does not end inside a character: n
// when the character holding byte n - 1 ends exactly there, else the offset where that character
// begins (0 when bytes 0 to n - 1 are all continuation bytes).
size_t Utf8PrefixLength(const char* bytes, size_t n) noexcept;
// The bytes of the zero-terminated text that fit in maxBytes without cutting a character: the
// whole text when it fits, else Utf8PrefixLength(text, maxBytes).
size_t Utf8FitLength(const char* text, size_t maxBytes) noexcept;

// Decodes the character at lead (the lenient table: following bytes contribute their low six
// bits unchecked). Returns its length (1-6) and the code point; a byte that cannot start a
// character gives length 1 and code point 0. A zero byte inside the sequence ends it early:
// the length then counts only the bytes before that zero and the code point is 0.
size_t DecodeUtf8(const char* lead, uint32_t* codePoint) noexcept;

// Classic 1-6 byte encoding; 0x80000000 and above give 0 bytes. Surrogates are not special.
size_t EncodeUtf8(uint32_t codePoint, char* out) noexcept;
// Encodes the low 16 bits in 1-3 bytes.
size_t EncodeUtf8Bmp(uint32_t codePoint, char* out) noexcept;

// UTF-16 up to a zero unit -> UTF-8 bytes (no terminator written). A high surrogate followed by
// anything but a low surrogate is dropped together with that unit; a lone low surrogate becomes
// its three-byte form.
size_t Utf16ToUtf8(const char16_t* utf16, char* out) noexcept;
size_t WideStringToUtf8(const std::u16string& utf16, char* out) noexcept;
// UTF-32 up to a zero -> UTF-8; with output, also writes a terminator (not counted).
size_t Utf32ToUtf8(const char32_t* utf32, char* out) noexcept;

// UTF-8 up to the first zero byte -> UTF-16, skipping well-formed macro sequences. Bytes that do
// not decode strictly (stray continuation bytes, overlong forms, sequences cut short, broken
// macros) become '*'; encoded surrogates and code points above U+10FFFF are dropped.
std::u16string& Utf8ToWideString(const char* utf8, std::u16string& out);
// Same rules into a caller's buffer (sized by a first call with a null buffer); writes a zero
// unit after the text. Returns the number of units, the zero unit not included.
size_t Utf8ToUtf16(const char* utf8, char16_t* out) noexcept;
// One code point per character (strict decoding, '*' for what does not decode); no macro
// skipping, no range filtering. Returns the number of characters appended.
size_t Utf8ToUtf32String(const char* utf8, std::u32string& out);

}  // namespace orvyn::foundation
