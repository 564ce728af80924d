/*
 * Derives a message box's buttons, default answer and close answer from its style bits. Both
 * answer functions start from BoxButtons, so they follow its order and its fallback to OK alone.
 */
#include "platform/dialogs/box_styles.h"

#include <algorithm>

namespace orvyn::platform {

std::vector<int> BoxButtons(uint32_t style) {
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_RETRYCANCEL:
      return {IDRETRY, IDCANCEL};
    default:
      return {IDOK};
  }
}

int DefaultBoxAnswer(uint32_t style) {
  const std::vector<int> buttons = BoxButtons(style);
  // The masked bits shift down to a button index: MB_DEFBUTTON2, 0x100, gives 1, which is IDNO for
  // MB_YESNO. An index past the last button falls back to the first.
  const size_t index = (style & MB_DEFMASK) >> 8;
  return buttons[index < buttons.size() ? index : 0];
}

int CloseBoxAnswer(uint32_t style) {
  const std::vector<int> buttons = BoxButtons(style);
  if (std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end())
    return IDCANCEL;
  if (buttons.size() == 1)
    return IDOK;
  return 0;
}

}  // namespace orvyn::platform
