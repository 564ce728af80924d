#include "platform/ui/window_table.h"

#include "platform/threads/thread_calls.h"

namespace orvyn::platform::detail {

std::vector<std::shared_ptr<WindowRecordBase>> WindowTable::TakeThreadWindows(uint32_t threadId) {
  std::vector<std::shared_ptr<WindowRecordBase>> taken;
  std::lock_guard<std::mutex> lock(mutex);
  for (auto it = windows.begin(); it != windows.end();) {
    if (it->second->threadId == threadId) {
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
    procedure = it->second->procedure;
  }
  return (*procedure)(window, message, wParam, lParam);
}

}  // namespace orvyn::platform::detail
