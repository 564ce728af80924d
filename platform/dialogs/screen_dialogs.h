#pragma once
// The on-screen side of boxes and pickers, on GTK. Internal to the dialogs module.
#include <functional>
#include <optional>
#include <string>

#include "platform/dialogs/dialog_presenter.h"
#include "platform/ui/messages.h"

typedef struct _GtkWindow GtkWindow;
typedef struct _GtkWidget GtkWidget;

namespace orvyn::platform::detail {

// Whether GTK can show dialogs from this thread: the process's main thread with a display
// (opened here, as the window layer opens it, when the program has not opened it yet).
bool ScreenAvailable();
bool OnMainThread();
// Runs the work on the main thread and waits for it; false when there is no display.
bool RunOnScreenThread(const std::function<void()>& work);
// The GtkWindow of an owner window, or null.
GtkWindow* OwnerGtkWindow(WindowHandle owner);

int ShowBoxOnScreen(const BoxContent& box);
// The width a box needs for its whole title in a window manager's frame: the title in a bold face
// somewhat larger than the box's own, beside the frame's buttons.
inline constexpr int TITLE_FONT_SCALE_PERCENT = 120;
inline constexpr int FRAME_BUTTONS_WIDTH = 128;
int BoxWidthForTitle(GtkWidget* dialog, const std::string& caption);
std::optional<std::string> ShowFilePickerOnScreen(const FilePickerRequest& request);

}  // namespace orvyn::platform::detail
