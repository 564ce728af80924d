#pragma once
// The boot window's procedure: it starts the boot thread, repaints on a 33 ms timer, asks the
// player before cancelling, shows the boxes the boot thread asks for, and quits once the thread
// has finished.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "boot/core/boot_thread.h"
#include "platform/ui/messages.h"
#include "sheets/library/sheet_set.h"

namespace orvyn::boot {

inline constexpr const char* BOOT_WINDOW_CLASS = "ORVYNBoot";
inline constexpr int BOOT_WINDOW_WIDTH = 640;
inline constexpr int BOOT_WINDOW_HEIGHT = 148;

// WParam: a suite::MessageBoxRequest*, which the sender keeps alive during the send.
inline constexpr uint32_t WM_BOOT_MESSAGE_BOX_REQUEST = 3025;
inline constexpr uint32_t WM_BOOT_ERROR_BOX_REQUEST = 3026;
// The boot thread's switch to the progress page: controls change on the window thread only. Sent
// with a token of the boot thread's in lParam (suite/messaging/own_requests.h).
inline constexpr uint32_t WM_BOOT_SHOW_PROGRESS_PAGE = 3027;
inline constexpr uint64_t BOOT_TIMER_REFRESH = 12345;
inline constexpr uint32_t BOOT_REFRESH_MS = 33;

struct BootWindowContext {
  // The window's title, which the wrapper's dialogs repeat.
  std::string title;
  // Makes the boot thread for the window (not started).
  std::function<std::unique_ptr<BootThread>(platform::WindowHandle window, BootThreadHost& host)>
      makeThread;
  sheets::SheetSet* sheets = nullptr;
  // The updater that the boot thread started, the only process whose messages the window takes
  // (0 until then).
  std::atomic<pid_t>* updaterProcess = nullptr;
  // Set once that updater's hello came: its window is up.
  std::atomic<bool>* updaterWindowUp = nullptr;
};

void SetBootWindowContext(BootWindowContext* context);

platform::LResult BootWindowProc(platform::WindowHandle window, uint32_t message,
                                 platform::WParam wParam, platform::LParam lParam);

// The boot thread the window made, until the process takes it back to wait for its end.
BootThread* GetBootThread();
std::unique_ptr<BootThread> TakeBootThread();

}  // namespace orvyn::boot
