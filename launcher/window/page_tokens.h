#pragma once
// How a page command's text is cut into tokens, and how a token reads as a number.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvyn::launcher {

inline constexpr size_t PAGE_TOKEN_LIMIT = 128;
inline constexpr size_t PAGE_TOKEN_CHARS = 1023;

// Tokens are separated by ",", " " and "=" (runs of them count as one). After the token "link"
// the next ends only at "," or " " (a URL keeps its "="); after "err" the next is the whole rest
// of the text. A text that ends with a separator ends with an empty token. Tokens beyond the
// 128th are left out; each is whole.
std::vector<std::u16string_view> SplitPageCommand(std::u16string_view text);
// The same tokens, each cut to 1,023 characters.
std::vector<std::u16string> TokenizePageCommand(std::u16string_view text);

// A decimal integer at the token's start (blanks, then an optional sign, then digits); 0 for a
// token without digits; values beyond 32 bits are held at the nearest end.
int32_t PageTokenNumber(std::u16string_view token);

}  // namespace orvyn::launcher
