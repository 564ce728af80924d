#pragma once
// The on-screen side of boxes and pickers, on GTK. Internal to the dialogs module.
#include <functional>
#include <optional>
#include <string>

#include "platform/dialogs/dialog_presenter.h"
#include "platform/ui/messages.h"

typedef struct _GtkWindow GtkWindow;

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
std::optional<std::string> ShowFilePickerOnScreen(const FilePickerRequest& request);

}  // namespace orvyn::platform::detail
