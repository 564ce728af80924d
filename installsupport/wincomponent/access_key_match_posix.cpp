/*
 * Compares a typed character with an access key through GLib's Unicode case mappings.
 */
#include <glib.h>

#include "installsupport/wincomponent/access_key.h"

namespace orvyn::installsupport::WinComponent {

bool AccessKeyMatches(char16_t accessKey, char32_t typed) {
  // 0 means no key, so two zeros must not count as equal.
  if (accessKey == 0 || typed == 0)
    return false;
  gunichar key = accessKey;
  gunichar pressed = typed;
  // Both mappings are tried because some letters share only one: σ and ς meet only in upper case.
  return key == pressed || g_unichar_tolower(key) == g_unichar_tolower(pressed) ||
         g_unichar_toupper(key) == g_unichar_toupper(pressed);
}

}  // namespace orvyn::installsupport::WinComponent
