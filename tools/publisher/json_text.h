#pragma once
// JSON string literals that are also safe inside a script served as JavaScript: quotes, back
// slashes, control characters, '<', '>', '&' and the two line separators are escaped.

#include <string>
#include <string_view>

namespace orvyn::tools {

std::string JsonString(std::string_view text);

}  // namespace orvyn::tools
