/*
 * Cuts page command text into views in one pass, where each token sets the mode that decides how
 * the following one ends. The owning variant copies and shortens those views, and the number
 * reader turns a token into a clamped 32-bit value without a failure result.
 */
#include "launcher/window/page_tokens.h"

#include <limits>

namespace orvyn::launcher {
namespace {

bool IsSeparator(char16_t c) {
  return c == u' ' || c == u',' || c == u'=';
}

enum class TokenEnd { Normal, Link, Rest };

}  // namespace

// The views point into the caller's characters and are valid only while those live.
std::vector<std::u16string_view> SplitPageCommand(std::u16string_view text) {
  std::vector<std::u16string_view> tokens;
  TokenEnd mode = TokenEnd::Normal;
  size_t position = 0;
  while (true) {
    while (position < text.size() && IsSeparator(text[position]))
      ++position;
    const size_t start = position;
    if (mode == TokenEnd::Rest) {
      position = text.size();
    } else {
      while (position < text.size()) {
        const char16_t c = text[position];
        if (c == u',' || c == u' ' || (mode == TokenEnd::Normal && c == u'='))
          break;
        ++position;
      }
    }
    const std::u16string_view token = text.substr(start, position - start);
    if (tokens.size() < PAGE_TOKEN_LIMIT)
      tokens.push_back(token);
    // Set from each token, stored or not, and good for one token: "link=x?b=1" gives "link" and
    // "x?b=1".
    mode = token == u"link" ? TokenEnd::Link : token == u"err" ? TokenEnd::Rest : TokenEnd::Normal;
    // Tested after the push, so an empty text still yields one empty token.
    if (position >= text.size())
      break;
  }
  return tokens;
}

std::vector<std::u16string> TokenizePageCommand(std::u16string_view text) {
  std::vector<std::u16string> tokens;
  for (const std::u16string_view token : SplitPageCommand(text))
    tokens.emplace_back(token.substr(0, PAGE_TOKEN_CHARS));
  return tokens;
}

int32_t PageTokenNumber(std::u16string_view token) {
  size_t i = 0;
  while (i < token.size() && (token[i] == u' ' || token[i] == u'\t'))
    ++i;
  bool negative = false;
  if (i < token.size() && (token[i] == u'+' || token[i] == u'-')) {
    negative = token[i] == u'-';
    ++i;
  }
  int64_t value = 0;
  // One above the int32 maximum, so -2147483648 is reached exactly; holding the value here after
  // each digit keeps the multiplication by ten within 64 bits.
  constexpr int64_t limit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
  for (; i < token.size() && token[i] >= u'0' && token[i] <= u'9'; ++i) {
    value = value * 10 + (token[i] - u'0');
    if (value > limit)
      value = limit;
  }
  if (negative)
    return static_cast<int32_t>(-value);
  return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

}  // namespace orvyn::launcher
