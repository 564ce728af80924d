#include "installsupport/wincomponent/access_key.h"

#include <glib.h>

namespace orvyn::installsupport::WinComponent {

char16_t AccessKey(std::u16string_view text) {
  for (size_t i = 0; i + 3 < text.size(); ++i) {
    if (text[i] == u'(' && text[i + 1] == u'&' && text[i + 2] != 0 && text[i + 3] == u')')
      return text[i + 2];
  }
  return 0;
}

bool AccessKeyMatches(char16_t accessKey, char32_t typed) {
  if (accessKey == 0 || typed == 0)
    return false;
  gunichar key = accessKey;
  gunichar pressed = typed;
  return key == pressed || g_unichar_tolower(key) == g_unichar_tolower(pressed) ||
         g_unichar_toupper(key) == g_unichar_toupper(pressed);
}

}  // namespace orvyn::installsupport::WinComponent
