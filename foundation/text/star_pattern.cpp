#include "foundation/text/star_pattern.h"

namespace orvyn::foundation {

// The star takes text one byte at a time until the pattern byte after it comes up, and never
// gives back what it has taken: a mismatch returns to the star with the text left where it
// stopped. Linear time, no recursion.
bool MatchStarPattern(const char* text, const char* pattern) noexcept {
  const char* star = nullptr;
  for (;;) {
    if (*pattern == 0)
      return *text == 0;
    if (*pattern == '*') {
      star = pattern;
      if (pattern[1] == *text) {
        ++pattern;
      } else if (*text == 0) {
        return false;
      } else {
        ++text;
      }
    } else if (*pattern == *text) {
      ++pattern;
      ++text;
    } else if (star != nullptr) {
      pattern = star;
    } else {
      return false;
    }
  }
}

}  // namespace orvyn::foundation
