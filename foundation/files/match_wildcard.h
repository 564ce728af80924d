#pragma once

#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {

// True when the whole text matches the whole pattern, byte for byte (case matters). '*' matches
// any run of bytes, the empty run and separators included; '?' matches exactly one byte.
bool MatchWildcard(const Utf8String& text, const Utf8String& pattern);

}  // namespace orvyn::foundation
