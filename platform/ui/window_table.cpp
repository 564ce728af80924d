/*
 * Holds the live windows and registered classes under one lock, and does the lookups and procedure
 * calls that each system's code shares. StartWindowRecord fills a new record from its class; the
 * system's code then enters it in the table itself. Lookups hand out shared references, so a
 * record stays usable after its entry is erased. The lock is not recursive and is let go before a
 * window's procedure runs.
 */
#include "platform/ui/window_table.h"

#include "platform/threads/thread_calls.h"

namespace orvyn::platform {
namespace detail {

std::vector<std::shared_ptr<WindowRecordBase>> WindowTable::TakeThreadWindows(uint32_t threadId) {
  std::vector<std::shared_ptr<WindowRecordBase>> taken;
  std::lock_guard<std::mutex> lock(mutex);
  for (auto it = windows.begin(); it != windows.end();) {
    if (it->second->threadId == threadId) {
      // Copied out before the erase, so the last reference is not dropped while the lock is held.
      taken.push_back(it->second);
      it = windows.erase(it);
    } else {
      ++it;
    }
  }
  return taken;
}

WindowTable& TheWindowTable() {
  static WindowTable* table = new WindowTable;
  return *table;
}

bool StartWindowRecord(const WindowCreation& creation, WindowRecordBase& record,
                       std::shared_ptr<WindowRecordBase>& parent) {
  WindowTable& table = TheWindowTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto found = table.classes.find(creation.className);
  if (found == table.classes.end()) {
    return false;
  }
  // A window of another thread cannot be a parent, so a window and its children share one owner,
  // which alone may destroy them.
  if (creation.parent != HWND_MESSAGE && creation.parent != NULL_WINDOW) {
    auto it = table.windows.find(creation.parent);
    if (it == table.windows.end() || it->second->threadId != CurrentThreadId()) {
      return false;
    }
    parent = it->second;
  }
  record.className = creation.className;
  record.background = found->second.background;
  // The window's own copy: unregistering the class or replacing another window's procedure leaves
  // it unchanged.
  record.procedure = std::make_shared<const WindowProcedure>(found->second.procedure);
  return true;
}

std::shared_ptr<WindowRecordBase> FindWindowRecordBase(WindowHandle window) {
  WindowTable& table = TheWindowTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.windows.find(window);
  return it == table.windows.end() ? nullptr : it->second;
}

std::shared_ptr<WindowRecordBase> FindOwnWindowRecordBase(WindowHandle window) {
  auto record = FindWindowRecordBase(window);
  return record && record->threadId == CurrentThreadId() ? record : nullptr;
}

std::mutex& WindowTableMutex() {
  return TheWindowTable().mutex;
}

std::optional<LResult> CallWindowProcedure(WindowHandle window, uint32_t message, WParam wParam,
                                           LParam lParam) {
  std::shared_ptr<const WindowProcedure> procedure;
  {
    WindowTable& table = TheWindowTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.windows.find(window);
    if (it == table.windows.end() || it->second->threadId != CurrentThreadId()) {
      return std::nullopt;
    }
    // This reference keeps the function alive if the procedure replaces itself or destroys its
    // window during the call.
    procedure = it->second->procedure;
  }
  return (*procedure)(window, message, wParam, lParam);
}

}  // namespace detail

using detail::TheWindowTable;
using detail::WindowTable;

bool RegisterWindowClass(const WindowClass& windowClass) {
  if (windowClass.name.empty() || !windowClass.procedure) {
    return false;
  }
  WindowTable& table = TheWindowTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  // The name is checked first, so the system is not asked to register a duplicate.
  if (table.classes.count(windowClass.name) != 0 ||
      !detail::RegisterNativeWindowClass(windowClass)) {
    return false;
  }
  table.classes.emplace(windowClass.name, windowClass);
  return true;
}

bool UnregisterWindowClass(std::string_view name) {
  WindowTable& table = TheWindowTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  const std::string className(name);
  if (table.classes.erase(className) != 1) {
    return false;
  }
  detail::UnregisterNativeWindowClass(className);
  return true;
}

}  // namespace orvyn::platform
