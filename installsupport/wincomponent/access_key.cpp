/*
 * Slides a window of four characters over the text and stops at the first match.
 */
#include "installsupport/wincomponent/access_key.h"

namespace orvyn::installsupport::WinComponent {

char16_t AccessKey(std::u16string_view text) {
  // Adding to i keeps the unsigned bound from wrapping for texts shorter than four characters.
  for (size_t i = 0; i + 3 < text.size(); ++i) {
    if (text[i] == u'(' && text[i + 1] == u'&' && text[i + 2] != 0 && text[i + 3] == u')')
      return text[i + 2];
  }
  return 0;
}

}  // namespace orvyn::installsupport::WinComponent
