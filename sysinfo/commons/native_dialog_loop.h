#pragma once
// The polling loop of the wrapper's native dialog: shows it, lets it run its buttons until a
// button (or the dialog's end) sets the done flag, then hides it.
#include <cstdint>

#include "platform/core/clock.h"
#include "platform/wrapper/wrapper_entry_points.h"

namespace orvyn::sysinfo {

inline constexpr uint32_t NATIVE_DIALOG_SHOW = 0x80000001u;
inline constexpr uint32_t NATIVE_DIALOG_HIDE = 2;
inline constexpr uint32_t NATIVE_DIALOG_POLL_MS = 50;

// `done` is the tool's done flag: the dialog's button callbacks set it from inside the poll, and a
// dialog that is gone sets it too.
void RunNativeDialogLoop(platform::WrapperEntryPoints& wrapper, platform::WrapperItem dialog,
                         bool& done, platform::Sleeper& sleeper);

}  // namespace orvyn::sysinfo
