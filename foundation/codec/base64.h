#pragma once

#include <cstddef>

namespace orvyn::foundation {

// Base64 in the URL-safe alphabet ('-' and '_') with '=' padding; decoding also reads the
// standard alphabet ('+' and '/').

// The value of a base64 character in either alphabet, or -1.
int Base64CharValue(char c);

// Writes 4 characters per started group of 3 bytes (no terminating zero) and returns that
// count; with a null output only the count is worked out.
size_t Base64UrlEncode(const void* data, size_t length, char* output);

// Decodes at most length characters, stopping at the first '=' or at any character outside
// both alphabets; a last lone character gives no byte. Returns the bytes decoded; with a null
// output only the count is worked out.
size_t Base64UrlDecode(const char* text, size_t length, void* output);

}  // namespace orvyn::foundation
