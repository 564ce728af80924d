#pragma once

namespace orvyn::foundation {

// True when pattern matches the whole text, byte by byte and case-sensitive. '*' matches any run
// of bytes (the empty run included); every other byte, '?' too, matches only itself.
bool MatchStarPattern(const char* text, const char* pattern) noexcept;

}  // namespace orvyn::foundation
