#pragma once
// What a request line may carry: a method is an HTTP token, so no text can slip a line of its own
// into the request through it.

#include <string_view>

namespace orvyn::platform {

bool IsHttpToken(std::string_view text);

}  // namespace orvyn::platform
