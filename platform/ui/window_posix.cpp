/*
 * Creates, finds and destroys windows where GTK draws them, and gives out their handles.
 * CreateWindow fills a record from its class, ties it to the calling thread's queue, enters it in
 * the shared table, makes the native part unless the window is message-only, and then sends
 * WM_CREATE. DestroyWindow undoes this on the owning thread, while a thread that ends has its
 * leftover windows dropped without messages. The table's lock guards the table and the serial, and
 * is not held while a procedure runs, as procedures may call back into these functions.
 */
#include "platform/ui/window.h"

#include <glib.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "platform/threads/thread_calls.h"
#include "platform/ui/native_window_internal.h"
#include "platform/ui/window_registry.h"
#include "platform/ui/window_table.h"

namespace orvyn::platform {
namespace detail {
namespace {

// The serial the next window's handle takes; under the table's lock.
uint32_t g_nextSerial = 1;

// The process id takes the upper 22 bits (Linux never hands out more), a serial the lower 10,
// so handles stay unique among every process of the user that shares the runtime folder.
constexpr uint32_t kSerialBits = 10;
// 1023: serials run from 1 to 1023, and 0 is left out.
constexpr uint32_t kSerialMask = (1u << kSerialBits) - 1;

WindowHandle AllocateHandleLocked(const WindowTable& registry) {
  // Process id 1000 with serial 1 gives 1000 * 1024 + 1 = 1024001.
  const uint32_t base = (static_cast<uint32_t>(::getpid()) & 0x3FFFFFu) << kSerialBits;
  // 1023 tries visit each serial once, so NULL_WINDOW means that none was usable for this process.
  for (uint32_t tries = 0; tries < kSerialMask; ++tries) {
    const uint32_t serial = g_nextSerial;
    g_nextSerial = serial == kSerialMask ? 1 : serial + 1;
    const WindowHandle handle = base | serial;
    if (handle != HWND_MESSAGE && registry.windows.count(handle) == 0) {
      return handle;
    }
  }
  return NULL_WINDOW;
}

}  // namespace

// The table holds only this system's records.
std::shared_ptr<WindowRecord> FindWindowRecord(WindowHandle window) {
  return std::static_pointer_cast<WindowRecord>(FindWindowRecordBase(window));
}

std::shared_ptr<WindowRecord> FindOwnWindowRecord(WindowHandle window) {
  return std::static_pointer_cast<WindowRecord>(FindOwnWindowRecordBase(window));
}

void ForgetThreadWindows(uint32_t threadId) {
  // The records leave the table under its lock and are torn down after it is released.
  for (const auto& base : TheWindowTable().TakeThreadWindows(threadId)) {
    auto* record = static_cast<WindowRecord*>(base.get());
    for (auto& [id, source] : record->timers) {
      g_source_destroy(source);
      g_source_unref(source);
    }
    record->timers.clear();
    record->native.reset();
  }
}

// The classes are ours alone: GTK's windows have none.
bool RegisterNativeWindowClass(const WindowClass& /*windowClass*/) {
  return true;
}

void UnregisterNativeWindowClass(const std::string& /*name*/) {}

}  // namespace detail

using detail::FindOwnWindowRecord;
using detail::TheWindowTable;
using detail::WindowRecord;

WindowHandle CreateWindow(const WindowCreation& creation) {
  auto record = std::make_shared<WindowRecord>();
  const bool messageOnly = creation.parent == HWND_MESSAGE;
  std::shared_ptr<detail::WindowRecordBase> parent;
  if (!detail::StartWindowRecord(creation, *record, parent)) {
    return NULL_WINDOW;
  }
  record->parent = messageOnly ? NULL_WINDOW : creation.parent;
  record->style = creation.style;
  record->queue = detail::ThreadQueue::CurrentShared();
  record->threadId = record->queue->ThreadId();
  record->queue->Context();
  {
    auto& registry = TheWindowTable();
    std::lock_guard<std::mutex> lock(registry.mutex);
    record->handle = detail::AllocateHandleLocked(registry);
    if (record->handle == NULL_WINDOW) {
      return NULL_WINDOW;
    }
    // WM_CREATE is delivered by handle below, so the window must be in the table before it.
    registry.windows.emplace(record->handle, record);
  }
  if (!messageOnly && !detail::CreateNativeWindow(*record, creation)) {
    auto& registry = TheWindowTable();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Taken out directly, without the WM_DESTROY that DestroyWindow would send.
    registry.windows.erase(record->handle);
    return NULL_WINDOW;
  }
  CreateStruct create{creation.createParam, record->parent,     creation.style,
                      creation.x,           creation.y,         creation.width,
                      creation.height,      creation.className, creation.title};
  const LResult answer =
      detail::CallWindowProcedure(record->handle, WM_CREATE, 0, reinterpret_cast<LParam>(&create))
          .value_or(-1);
  // A window that is refused still gets WM_DESTROY, so its procedure can release what it set up
  // before answering -1.
  if (answer == -1) {
    DestroyWindow(record->handle);
    return NULL_WINDOW;
  }
  if (!messageOnly && (creation.style & WS_VISIBLE) != 0) {
    detail::ShowNativeWindow(*record, SW_SHOW);
  }
  return record->handle;
}

bool DestroyWindow(WindowHandle window) {
  auto record = FindOwnWindowRecord(window);
  if (!record || record->destroying) {
    return false;
  }
  // Set before WM_DESTROY runs, so a second DestroyWindow from the handler is refused, and so is a
  // new timer.
  record->destroying = true;
  detail::CallWindowProcedure(window, WM_DESTROY, 0, 0);
  // The handles are gathered first and destroyed once the lock is released: DestroyWindow takes
  // the same non-recursive lock and erases from the map being walked here.
  std::vector<WindowHandle> children;
  {
    auto& registry = TheWindowTable();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (const auto& [handle, other] : registry.windows) {
      if (other->parent == window) {
        children.push_back(handle);
      }
    }
  }
  for (WindowHandle child : children) {
    DestroyWindow(child);
  }
  for (auto& [id, source] : record->timers) {
    g_source_destroy(source);
    g_source_unref(source);
  }
  record->timers.clear();
  {
    auto& registry = TheWindowTable();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Until here the handle was still valid, so the WM_DESTROY handlers, the children's included,
    // could look it up.
    registry.windows.erase(window);
  }
  record->queue->DropWindow(window);
  record->native.reset();
  return true;
}

LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_NCLBUTTONDOWN:
      if (wParam == HTCAPTION) {
        if (auto record = FindOwnWindowRecord(window)) {
          detail::BeginNativeWindowDrag(*record, lParam);
        }
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace orvyn::platform
