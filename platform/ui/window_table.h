#pragma once
// The process's table of live windows, over each system's own window record. Internal to
// platform/ui.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/threads/thread_calls.h"
#include "platform/ui/window_record.h"

namespace orvyn::platform::detail {

template <class Record>
struct WindowTable {
  std::mutex mutex;
  std::unordered_map<WindowHandle, std::shared_ptr<Record>> windows;
  std::unordered_map<std::string, WindowClass> classes;

  std::shared_ptr<Record> Find(WindowHandle window) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = windows.find(window);
    return it == windows.end() ? nullptr : it->second;
  }

  std::shared_ptr<Record> FindOwn(WindowHandle window) {
    auto record = Find(window);
    return record && record->threadId == CurrentThreadId() ? record : nullptr;
  }

  // Runs the window's procedure on the calling (owning) thread; none when the window is gone or
  // not the caller's.
  std::optional<LResult> CallProcedure(WindowHandle window, uint32_t message, WParam wParam,
                                       LParam lParam) {
    std::shared_ptr<const WindowProcedure> procedure;
    {
      std::lock_guard<std::mutex> lock(mutex);
      auto it = windows.find(window);
      if (it == windows.end() || it->second->threadId != CurrentThreadId()) {
        return std::nullopt;
      }
      procedure = it->second->procedure;
    }
    return (*procedure)(window, message, wParam, lParam);
  }

  // Takes out every window the thread still owns.
  std::vector<std::shared_ptr<Record>> TakeThreadWindows(uint32_t threadId) {
    std::vector<std::shared_ptr<Record>> taken;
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
};

}  // namespace orvyn::platform::detail
