#pragma once
// Modal message boxes with Windows' styles and answers (box_styles.h). A box goes to the
// presenter in force (dialog_presenter.h); on screen it is a GTK message dialog, modal for its
// owner window, shown on the UI thread (a call from another thread waits while the UI thread
// shows it). Where there is no display the box is written to the standard error stream and the
// answer is 0, as for a box that could not be shown.
#include <cstdint>
#include <string_view>

#include "platform/core/utf16.h"
#include "platform/dialogs/box_styles.h"
#include "platform/dialogs/dialog_presenter.h"
#include "platform/ui/messages.h"

namespace orvyn::platform {

int MessageBox(WindowHandle owner, std::string_view text, std::string_view caption, uint32_t style,
               BoxTextIds ids = {});
int MessageBox(WindowHandle owner, Utf16View text, Utf16View caption, uint32_t style,
               BoxTextIds ids = {});

}  // namespace orvyn::platform
