#include "foundation/text/star_pattern.h"

namespace orvyn::foundation {

// Greedy matching with one backtrack point: on a mismatch after a star, the star takes one more
// byte and the rest of the pattern is tried again from there. Linear memory, no recursion.
bool MatchStarPattern(const char* text, const char* pattern) noexcept {
  const char* starPattern = nullptr;  // the pattern just past the last star seen
  const char* starText = nullptr;     // where the text stood when that star was tried
  while (*text != 0) {
    if (*pattern == '*') {
      starPattern = ++pattern;
      starText = text;
    } else if (*pattern == *text) {
      ++pattern;
      ++text;
    } else if (starPattern != nullptr) {
      pattern = starPattern;
      text = ++starText;
    } else {
      return false;
    }
  }
  while (*pattern == '*')
    ++pattern;
  return *pattern == 0;
}

}  // namespace orvyn::foundation
