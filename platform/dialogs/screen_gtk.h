#pragma once
// The GTK side of boxes and pickers. Internal to the dialogs module.
#include <string>

#include "platform/dialogs/dialog_words.h"
#include "platform/ui/messages.h"

typedef struct _GtkWindow GtkWindow;
typedef struct _GtkWidget GtkWidget;

namespace orvyn::platform::detail {

// Whether GTK can show dialogs from this thread: the process's main thread with a display
// (opened here, as the window layer opens it, when the program has not opened it yet).
bool ScreenAvailable();
bool OnMainThread();
// The GtkWindow of an owner window, or null.
GtkWindow* OwnerGtkWindow(WindowHandle owner);

// The width a box needs for its whole title in a window manager's frame: the title in a bold face
// somewhat larger than the box's own, beside the frame's buttons.
inline constexpr int TITLE_FONT_SCALE_PERCENT = 120;
inline constexpr int FRAME_BUTTONS_WIDTH = 128;
int BoxWidthForTitle(GtkWidget* dialog, const std::string& caption);

// The word in the suite's language; before a program chose one, the toolkit's own word (its
// catalogue's text for the message id, in the process's locale).
const char* DialogWordOnScreen(DialogWord word, const char* toolkitMessageId);

}  // namespace orvyn::platform::detail
