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

// Gives a window about to be made the part of its record its class decides, and its parent: a
// live window of the calling thread, or none for a window without one or a message-only one.
// False when the class is unknown or the parent is not such a window.
bool StartWindowRecord(const WindowCreation& creation, WindowRecordBase& record,
                       std::shared_ptr<WindowRecordBase>& parent);

// Each system's own class behind one of ours, made and dropped under the table's lock; false
// when the system refuses it.
bool RegisterNativeWindowClass(const WindowClass& windowClass);
void UnregisterNativeWindowClass(const std::string& name);

}  // namespace orvyn::platform::detail
