#include "foundation/files/match_wildcard.h"

#include <string_view>

#include "foundation/files/native_path.h"

namespace orvyn::foundation {

// Greedy with one back-track point: each '*' only ever moves forward, so the match is linear in
// practice and never worse than text length times pattern length.
bool MatchWildcard(const Utf8String& text, const Utf8String& pattern) {
  std::string_view t = files_detail::View(text);
  std::string_view p = files_detail::View(pattern);
  size_t ti = 0;
  size_t pi = 0;
  size_t starAt = std::string_view::npos;
  size_t resumeAt = 0;
  while (ti < t.size()) {
    if (pi < p.size() && p[pi] == '*') {
      starAt = pi++;
      resumeAt = ti;
    } else if (pi < p.size() && (p[pi] == '?' || p[pi] == t[ti])) {
      ++pi;
      ++ti;
    } else if (starAt != std::string_view::npos) {
      pi = starAt + 1;
      ti = ++resumeAt;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace orvyn::foundation
