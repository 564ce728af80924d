#pragma once
// Windows only: the system's API for the Windows files of this folder and of its users. The
// system's headers give many of this folder's own names (CreateWindow, SendMessage, RGB, WM_...,
// DT_...) as macros, which would take the place of ours; ours carry the same values, so the
// macros are dropped here. Include this before any header of this folder, and in place of
// <windows.h>.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After the system's base header, which it needs.
#include <commctrl.h>

#undef CCM_SETBKCOLOR
#undef DT_BOTTOM
#undef DT_CENTER
#undef DT_LEFT
#undef DT_NOCLIP
#undef DT_RIGHT
#undef DT_SINGLELINE
#undef DT_TOP
#undef DT_VCENTER
#undef DT_WORDBREAK
#undef HTCAPTION
#undef HWND_MESSAGE
#undef OPAQUE
#undef PBM_GETPOS
#undef PBM_SETBARCOLOR
#undef PBM_SETBKCOLOR
#undef PBM_SETMARQUEE
#undef PBM_SETPOS
#undef PBM_SETRANGE
#undef PBS_SMOOTH
#undef SW_HIDE
#undef SW_MINIMIZE
#undef SW_SHOW
#undef SW_SHOWNORMAL
#undef TRANSPARENT
#undef WM_ACTIVATE
#undef WM_CLOSE
#undef WM_COMMAND
#undef WM_COPYDATA
#undef WM_CREATE
#undef WM_DESTROY
#undef WM_DRAWITEM
#undef WM_ERASEBKGND
#undef WM_KEYDOWN
#undef WM_KILLFOCUS
#undef WM_LBUTTONDOWN
#undef WM_LBUTTONUP
#undef WM_MOUSELEAVE
#undef WM_MOUSEMOVE
#undef WM_NCLBUTTONDOWN
#undef WM_NULL
#undef WM_PAINT
#undef WM_QUIT
#undef WM_SETFOCUS
#undef WM_SHOWWINDOW
#undef WM_SIZE
#undef WM_TIMER
#undef WM_USER
#undef WS_CAPTION
#undef WS_CHILD
#undef WS_MINIMIZEBOX
#undef WS_POPUP
#undef WS_SYSMENU
#undef WS_VISIBLE
#undef PROGRESS_CLASS
#undef RGB
#undef CreateWindow
#undef DefWindowProc
#undef SendMessage
#undef PostMessage
#undef SetWindowText
#undef DrawText
#undef TextOut
