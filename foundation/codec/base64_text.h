#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {

// Convenience forms of Base64UrlEncode / Base64UrlDecode over the suite's texts and byte
// containers. A "byte string" is a std::string of raw bytes.

Utf8String Base64EncodeText(const void* data, size_t length);

std::string Base64EncodeString(const void* data, size_t length);
std::string Base64EncodeString(const std::string& bytes);
std::string Base64EncodeString(const Utf8String& text);  // its UTF-8 bytes

// The decoded bytes read as ANSI code-page text up to their first zero byte; empty when they
// are not valid in that code page.
Utf8String Base64DecodeText(const char* text, size_t length);

// The UTF-8 bytes of what Base64DecodeText gives.
std::string Base64DecodeString(const char* text, size_t length);
std::string Base64DecodeString(const std::string& text);
std::string Base64DecodeString(const Utf8String& text);

// Exactly the decoded bytes.
std::vector<uint8_t> Base64DecodeBytes(const char* text, size_t length);
std::vector<uint8_t> Base64DecodeBytes(const char* begin, const char* end);
std::vector<uint8_t> Base64DecodeBytes(const std::string& text);
std::vector<uint8_t> Base64DecodeBytes(const Utf8String& text);

}  // namespace orvyn::foundation
