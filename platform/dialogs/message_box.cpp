#include "platform/dialogs/message_box.h"

#include <cstdio>
#include <string>

#include "platform/core/wide_text.h"
#include "platform/dialogs/screen_dialogs.h"

namespace orvyn::platform {

int MessageBox(WindowHandle owner, std::string_view text, std::string_view caption, uint32_t style,
               BoxTextIds ids) {
  const BoxContent box{owner, std::string(text), std::string(caption), style, ids};
  if (DialogPresenter* presenter = CurrentDialogPresenter())
    return presenter->ShowBox(box);
  int answer = 0;
  if (!detail::RunOnScreenThread([&] { answer = detail::ShowBoxOnScreen(box); })) {
    // Nobody can answer it; the text at least reaches whoever reads the program's errors.
    std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
    return 0;
  }
  return answer;
}

int MessageBox(WindowHandle owner, Utf16View text, Utf16View caption, uint32_t style,
               BoxTextIds ids) {
  // Boxes carry UTF-8 on both systems, whatever the ANSI code page.
  const std::string utf8Text = Utf16ToUtf8(text);
  const std::string utf8Caption = Utf16ToUtf8(caption);
  return MessageBox(owner, std::string_view(utf8Text), std::string_view(utf8Caption), style, ids);
}

}  // namespace orvyn::platform
