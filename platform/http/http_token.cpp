/*
 * Accepts a text as a token only when it is non-empty and each character is visible ASCII outside
 * the listed separators.
 */
#include "platform/http/http_token.h"

#include <algorithm>
#include <cstring>

namespace orvyn::platform {

bool IsHttpToken(std::string_view text) {
  if (text.empty())
    return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7F && std::strchr("()<>@,;:\\\"/[]?={}", c) == nullptr;
  });
}

}  // namespace orvyn::platform
