/*
 * Answers questions about a window, and changes its user value or procedure, through its record in
 * the process-wide table. The lookups return shared references, so a record outlives a concurrent
 * destruction while it is read. Queries and user data accept a live window of any thread;
 * replacing the procedure needs the owner.
 */
#include "platform/ui/window.h"

#include "platform/ui/window_record.h"

namespace orvyn::platform {

using detail::FindOwnWindowRecordBase;
using detail::FindWindowRecordBase;

bool IsWindow(WindowHandle window) {
  return FindWindowRecordBase(window) != nullptr;
}

std::string GetWindowClassName(WindowHandle window) {
  auto record = FindWindowRecordBase(window);
  return record ? record->className : std::string();
}

uint32_t GetWindowThreadId(WindowHandle window) {
  auto record = FindWindowRecordBase(window);
  return record ? record->threadId : 0;
}

WindowHandle GetParent(WindowHandle window) {
  auto record = FindWindowRecordBase(window);
  return record ? record->parent : NULL_WINDOW;
}

bool SetWindowUserData(WindowHandle window, intptr_t value) {
  auto record = FindWindowRecordBase(window);
  if (!record) {
    return false;
  }
  // Atomic, as threads may store here without the table's lock.
  record->userData.store(value);
  return true;
}

intptr_t GetWindowUserData(WindowHandle window) {
  auto record = FindWindowRecordBase(window);
  return record ? record->userData.load() : 0;
}

WindowProcedure SetWindowProcedure(WindowHandle window, WindowProcedure procedure) {
  auto record = FindOwnWindowRecordBase(window);
  if (!record || !procedure) {
    return {};
  }
  auto replacement = std::make_shared<const WindowProcedure>(std::move(procedure));
  std::lock_guard<std::mutex> lock(detail::WindowTableMutex());
  // Copied, not moved: a call in progress may still be running the shared old one.
  WindowProcedure previous = *record->procedure;
  record->procedure = std::move(replacement);
  return previous;
}

}  // namespace orvyn::platform
