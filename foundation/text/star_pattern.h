#pragma once

namespace orvyn::foundation {

// True when pattern matches the whole text, byte by byte and case-sensitive. '*' takes a run of
// bytes (the empty run included) up to the first byte that the pattern byte after it equals, and
// never gives back what it took: "*aab" does not match "aaab", nor does "**c" match "abc". Every
// other byte, '?' too, matches only itself.
bool MatchStarPattern(const char* text, const char* pattern) noexcept;

}  // namespace orvyn::foundation
