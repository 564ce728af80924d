#pragma once
// The application section's window titles, from the desktop's top-level windows.
#include <vector>

#include "platform/desktop/top_level_windows.h"
#include "sysinfo/report/system_facts.h"

namespace orvyn::sysinfo {

// The titles the application section lists: visible, enabled, unowned windows with a title that
// are not the taskbar or the desktop, each cut to 259 UTF-16 units.
std::vector<Utf8String> VisibleWindowTitles(const std::vector<platform::TopLevelWindow>& windows);

}  // namespace orvyn::sysinfo
