/*
 * Wraps the raw Base64UrlEncode and Base64UrlDecode for strings, texts and byte vectors. The
 * shorter overloads forward to the pointer and length forms, which call the raw function twice:
 * once with a null output for the size, then again to fill a buffer of that size. Decoding to text
 * goes through the byte vector, and decoding to a string goes through the text, so only
 * Base64DecodeBytes keeps zero bytes and what follows them.
 */
#include "foundation/codec/base64_text.h"

#include <cstring>

#include "foundation/codec/base64.h"

namespace orvyn::foundation {

std::string Base64EncodeString(const void* data, size_t length) {
  // Four bytes start two groups of 3, so the string gets 8 characters before the second call fills
  // it.
  std::string text(Base64UrlEncode(data, length, nullptr), '\0');
  Base64UrlEncode(data, length, text.data());
  return text;
}

std::string Base64EncodeString(const std::string& bytes) {
  return Base64EncodeString(bytes.data(), bytes.size());
}

std::string Base64EncodeString(const Utf8String& text) {
  return Base64EncodeString(text.CStr(), text.ByteLength());
}

Utf8String Base64EncodeText(const void* data, size_t length) {
  const std::string text = Base64EncodeString(data, length);
  return Utf8String(text.data(), text.size());
}

std::vector<uint8_t> Base64DecodeBytes(const char* text, size_t length) {
  std::vector<uint8_t> bytes;
  // Decoding yields at most 3 bytes per 4 characters, so this capacity covers the resize below
  // without another allocation.
  bytes.reserve(length);
  bytes.resize(Base64UrlDecode(text, length, nullptr));
  Base64UrlDecode(text, length, bytes.data());
  return bytes;
}

std::vector<uint8_t> Base64DecodeBytes(const char* begin, const char* end) {
  // The end must not lie before begin: a negative difference would turn into a huge size_t.
  return Base64DecodeBytes(begin, static_cast<size_t>(end - begin));
}

std::vector<uint8_t> Base64DecodeBytes(const std::string& text) {
  return Base64DecodeBytes(text.data(), text.size());
}

std::vector<uint8_t> Base64DecodeBytes(const Utf8String& text) {
  return Base64DecodeBytes(text.CStr(), text.ByteLength());
}

Utf8String Base64DecodeText(const char* text, size_t length) {
  const std::vector<uint8_t> bytes = Base64DecodeBytes(text, length);
  const auto* first = reinterpret_cast<const char*>(bytes.data());
  // The vector has no terminator, so the search is bounded by its size; bytes 41 42 00 43 give 2.
  const size_t up_to_zero = bytes.empty() ? 0 : ::strnlen(first, bytes.size());
  return Utf8String::ConstructFromAnsiString(up_to_zero == 0 ? std::string()
                                                             : std::string(first, up_to_zero));
}

std::string Base64DecodeString(const char* text, size_t length) {
  const Utf8String decoded = Base64DecodeText(text, length);
  return std::string(decoded.CStr(), decoded.ByteLength());
}

std::string Base64DecodeString(const std::string& text) {
  return Base64DecodeString(text.data(), text.size());
}

std::string Base64DecodeString(const Utf8String& text) {
  return Base64DecodeString(text.CStr(), text.ByteLength());
}

}  // namespace orvyn::foundation
