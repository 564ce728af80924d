#pragma once
// The GTK side of a window, made and driven by window.cpp. Internal to platform/ui.
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace orvyn::platform::detail {

struct WindowRecord;

// Gives the record its on-screen part; false where that cannot be made (no display, not the
// main thread, a child whose parent has none).
bool CreateNativeWindow(WindowRecord& record, const WindowCreation& creation);
void ShowNativeWindow(WindowRecord& record, int command);
// Starts a window-manager drag with the press that the window last saw.
void BeginNativeWindowDrag(WindowRecord& record, LParam lParam);

}  // namespace orvyn::platform::detail
