#include "installsupport/boxwindow/message_box_run.h"

#include <string>

#include "installsupport/boxwindow/box_display.h"
#include "installsupport/boxwindow/my_message_box.h"

namespace orvyn::installsupport::WinComponent {
namespace {

std::u16string TextOrEmpty(const char16_t* text) {
  return text != nullptr ? std::u16string(text) : std::u16string();
}

}  // namespace

int RunMessageBox(BrixWindow owner, const char16_t* caption, const char16_t* message,
                  const std::array<const char16_t*, 3>& buttonTexts, int buttonCount,
                  int defaultIndex, int iconKind) {
  if (!OpenBoxDisplay())
    return 0;
  std::array<std::u16string, BOX_MAX_BUTTONS> texts;
  for (int i = 0; i < BOX_MAX_BUTTONS; ++i)
    texts[i] = TextOrEmpty(buttonTexts[i]);
  int result = 0;
  {
    MyMessageBox box(buttonCount, texts, defaultIndex, iconKind, TextOrEmpty(message));
    box.RunModal(owner, TextOrEmpty(caption));
    result = box.Result();
  }
  BringWindowToForeground(owner);
  return result;
}

int BringWindowToForeground(BrixWindow window) {
  window = AsOwnerWindow(window);
  if (window == nullptr)
    return 0;
  gtk_widget_show(GTK_WIDGET(window));
  gtk_window_present(window);
  return 1;
}

}  // namespace orvyn::installsupport::WinComponent
