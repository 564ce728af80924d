#pragma once
// The common controls' progress bar as a child window class: CreateWindow with class
// PROGRESS_CLASS and WS_CHILD, then the PBM_ messages below, as on Windows. Drawn flat with
// cairo: the background colour, a one-pixel frame, and the bar from the left.
#include <cstdint>

#include "platform/ui/messages.h"

namespace orvyn::platform {

inline constexpr const char* PROGRESS_CLASS = "msctls_progress32";

inline constexpr uint32_t PBS_SMOOTH = 0x01;
inline constexpr uint32_t PBM_SETRANGE = WM_USER + 1;  // lParam: low 16 bits minimum, high maximum
inline constexpr uint32_t PBM_SETPOS = WM_USER + 2;    // wParam: position; answers the old one
inline constexpr uint32_t PBM_GETPOS = WM_USER + 8;
inline constexpr uint32_t PBM_SETBARCOLOR = WM_USER + 9;  // lParam: COLORREF
inline constexpr uint32_t PBM_SETMARQUEE = WM_USER + 10;  // no animation here; answers 1
inline constexpr uint32_t CCM_SETBKCOLOR = 0x2001;        // lParam: COLORREF
inline constexpr uint32_t PBM_SETBKCOLOR = CCM_SETBKCOLOR;

// Registers the control classes (once per process; later calls do nothing). True when they
// are available.
bool InitCommonControls();

}  // namespace orvyn::platform
