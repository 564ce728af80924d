// A box on screen: MessageBoxW with the style as it is; its answers are the Windows answers.
#include "platform/dialogs/win32_dialogs_api.h"

#include <algorithm>

#include "platform/core/utf16_win.h"
#include "platform/core/wide_text.h"
#include "platform/dialogs/box_styles.h"
#include "platform/dialogs/screen_dialogs.h"
#include "platform/ui/hwnd.h"

namespace orvyn::platform::detail {

int ShowBoxOnScreen(const BoxContent& box) {
  const Utf16String text = Utf8ToUtf16(box.text);
  const Utf16String caption = Utf8ToUtf16(box.caption);
  const std::vector<int> buttons = BoxButtons(box.style);
  const bool hasCancel = std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end();
  for (;;) {
    const int answer = ::MessageBoxW(box.owner != NULL_WINDOW ? ToNativeWindow(box.owner) : nullptr,
                                     AsWide(text), AsWide(caption), box.style);
    if (answer != IDCANCEL || hasCancel)
      return answer;
    // Closed without a button, where some systems answer Cancel, a button the box does not have:
    // a box with OK alone answers OK, and one that only its buttons may answer comes back.
    if (CloseBoxAnswer(box.style) != 0)
      return CloseBoxAnswer(box.style);
  }
}

}  // namespace orvyn::platform::detail
