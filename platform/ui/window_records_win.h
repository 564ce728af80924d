#pragma once
// The process's table of our windows, each beside the native window it stands on. Internal to
// platform/ui on Windows.
#include "platform/ui/win32_api.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/ui/hwnd.h"
#include "platform/ui/window.h"
#include "platform/ui/window_record.h"

namespace orvyn::platform::detail {

struct WindowRecord : WindowRecordBase {
  HWND hwnd = nullptr;
  bool onScreen = false;  // not a message-only window
  // Owning thread only.
  const WindowCreation* creation = nullptr;  // while CreateWindow runs
  std::set<uint64_t> timers;
  bool destroyed = false;  // WM_DESTROY has reached the procedure
  bool closeEnabled = true;
  bool trackingLeave = false;
  HDC painting = nullptr;  // inside WM_PAINT
};

// The live window with this handle, or null.
std::shared_ptr<WindowRecord> FindWindowRecord(WindowHandle window);
// The live window with this handle when the calling thread owns it, or null.
std::shared_ptr<WindowRecord> FindOwnWindowRecord(WindowHandle window);

// Whether the calling thread opened the display (InitializeUi): on-screen windows live there.
bool IsUiThread();

// Messages that carry our own sends through the native queue (registered once per process).
UINT SendCarrierMessage();
UINT AsyncCarrierMessage();

// The asynchronous sends still on their way to a window fail when it goes.
void FailPendingAsyncSends(WindowHandle window);
// Runs the asynchronous send behind a carrier message, if it is still one of ours.
void DeliverAsyncSend(WindowHandle window, WPARAM carried);
// Runs a synchronous send behind a carrier message, if it is still one of ours.
void DeliverSend(WindowHandle window, WPARAM carried);

}  // namespace orvyn::platform::detail
