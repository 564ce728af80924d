#pragma once
// The process-wide table of live windows. Internal to platform/ui.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/thread_queue.h"
#include "platform/ui/window.h"
#include "platform/ui/window_record.h"

namespace orvyn::platform::detail {

class NativeWindow;
void DeleteNativeWindow(NativeWindow* native);
struct NativeWindowDeleter {
  void operator()(NativeWindow* native) const { DeleteNativeWindow(native); }
};

struct WindowRecord : WindowRecordBase {
  std::shared_ptr<ThreadQueue> queue;
  // Owning thread only.
  bool destroying = false;
  std::map<uint64_t, GSource*> timers;
  std::unique_ptr<NativeWindow, NativeWindowDeleter> native;
};

// The live window with this handle, or null.
std::shared_ptr<WindowRecord> FindWindowRecord(WindowHandle window);
// The live window with this handle when the calling thread owns it, or null.
std::shared_ptr<WindowRecord> FindOwnWindowRecord(WindowHandle window);

// Removes every window the ending thread still owns, without messages.
void ForgetThreadWindows(uint32_t threadId);

}  // namespace orvyn::platform::detail
