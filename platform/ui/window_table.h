#pragma once
// The process's table of live windows, holding each system's own record through the part every
// system keeps alike. Internal to platform/ui.
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/window_record.h"

namespace orvyn::platform::detail {

struct WindowTable {
  std::mutex mutex;
  // Every record is the system's own (window_registry.h, window_records_win.h).
  std::unordered_map<WindowHandle, std::shared_ptr<WindowRecordBase>> windows;
  std::unordered_map<std::string, WindowClass> classes;

  // Takes out every window the thread still owns.
  std::vector<std::shared_ptr<WindowRecordBase>> TakeThreadWindows(uint32_t threadId);
};

// Never destroyed: windows may be looked up from thread-exit and static destructors.
WindowTable& TheWindowTable();

}  // namespace orvyn::platform::detail
