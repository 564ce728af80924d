/*
 * Cuts the revision out of a build marker by skipping the head and "rev" where present, then
 * copying up to '_', '*' or the end; the program's own is cached on first use.
 */
#include "foundation/system/build_revision.h"

#include <cstring>
#include <mutex>

namespace orvyn::foundation {

Utf8String RevisionFromMarker(const char* marker) {
  static constexpr char kHead[] = "/*****orvn******";
  const char* p = marker;
  if (std::strncmp(p, kHead, sizeof kHead - 1) == 0)
    p += sizeof kHead - 1;
  if (std::strncmp(p, "rev", 3) == 0)
    p += 3;
  Utf8String revision;
  // "rev123_..." gives "123"; "rev_..." stops at once and gives an empty text.
  for (size_t copied = 0; copied < 254 && *p != '_' && *p != '\0' && *p != '*'; ++copied, ++p) {
    revision += *p;
    if (p[1] == '*')
      break;
  }
  return revision;
}

Utf8String GetBuildRevision() {
  static std::once_flag once;
  static Utf8String revision;
  std::call_once(once, [] { revision = RevisionFromMarker(g_buildMarker); });
  return revision;
}

}  // namespace orvyn::foundation
