/*
 * Runs MatchStars over the raw bytes, with a callback that takes one byte for '?' or for an equal
 * byte.
 */
#include "foundation/files/match_wildcard.h"

#include <string_view>

#include "foundation/files/native_path.h"

namespace orvyn::foundation {

bool MatchWildcard(const Utf8String& text, const Utf8String& pattern) {
  std::string_view t = files_detail::View(text);
  return files_detail::MatchStars(t, files_detail::View(pattern), [t](char p, size_t at) -> size_t {
    return p == '?' || p == t[at] ? 1 : 0;
  });
}

}  // namespace orvyn::foundation
