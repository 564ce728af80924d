/*
 * Converts bytes to base64 text with '-' and '_' and '=' padding, and back. Called without an
 * output, both directions only return the size needed, so a caller measures first, allocates, and
 * calls again with the same input. Neither writes a terminating zero.
 */
#include "foundation/codec/base64.h"

#include <cstdint>

namespace orvyn::foundation {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

}  // namespace

// Accepts the standard alphabet's '+' and '/' as well as the '-' and '_' the encoder writes; -1 is
// what stops the decoder.
int Base64CharValue(char c) {
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+' || c == '-')
    return 62;
  if (c == '/' || c == '_')
    return 63;
  return -1;
}

size_t Base64UrlEncode(const void* data, size_t length, char* output) {
  const size_t text_length = (length + 2) / 3 * 4;
  if (output == nullptr) {
    return text_length;
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  char* out = output;
  size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    const uint32_t group = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    *out++ = kAlphabet[group >> 18];
    *out++ = kAlphabet[(group >> 12) & 63];
    *out++ = kAlphabet[(group >> 6) & 63];
    *out++ = kAlphabet[group & 63];
  }
  const size_t rest = length - i;
  // One or two bytes are left, set at the top of the 24-bit group with zeros below: the single
  // byte 0xFF becomes "_w==".
  if (rest != 0) {
    const uint32_t group =
        uint32_t{bytes[i]} << 16 | (rest == 2 ? uint32_t{bytes[i + 1]} << 8 : 0u);
    *out++ = kAlphabet[group >> 18];
    *out++ = kAlphabet[(group >> 12) & 63];
    *out++ = rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    *out++ = '=';
  }
  return text_length;
}

size_t Base64UrlDecode(const char* text, size_t length, void* output) {
  auto* out = static_cast<uint8_t*>(output);
  size_t count = 0;
  uint32_t values[4];
  int held = 0;
  // The cast drops the bits above the low eight, which belong to the byte before.
  auto emit = [&](uint32_t byte) {
    if (out != nullptr) {
      out[count] = static_cast<uint8_t>(byte);
    }
    ++count;
  };
  for (size_t i = 0; i < length; ++i) {
    const int value = Base64CharValue(text[i]);
    if (value < 0) {
      break;  // '=' and anything outside the alphabets end the text
    }
    values[held++] = static_cast<uint32_t>(value);
    if (held == 4) {
      emit((values[0] << 2) | (values[1] >> 4));
      emit((values[1] << 4) | (values[2] >> 2));
      emit((values[2] << 6) | values[3]);
      held = 0;
    }
  }
  // Two leftover characters hold one byte and three hold two; a single one has only six bits and
  // is dropped.
  if (held >= 2) {
    emit((values[0] << 2) | (values[1] >> 4));
  }
  if (held == 3) {
    emit((values[1] << 4) | (values[2] >> 2));
  }
  return count;
}

}  // namespace orvyn::foundation
