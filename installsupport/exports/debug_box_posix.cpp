#include <string>

#include "installsupport/boxwindow/message_box_run.h"
#include "installsupport/exports/debug_box.h"

namespace orvyn::installsupport {

// Linux has no box of the system's own: the library's box stands in for it.
void ShowDebugBox(std::u16string_view text) {
  const std::u16string message(text);
  WinComponent::RunMessageBox(nullptr, u"Error", message.c_str(), {u"OK", nullptr, nullptr}, 1, 0,
                              0);
}

}  // namespace orvyn::installsupport
