#pragma once
// Window handles, message values and the Windows numbers that the programs' window procedures
// test. The numbers are Windows' own, so a procedure reads like the one it stands in for.
#include <cstdint>
#include <string>

namespace orvyn::platform {

// A window's handle: 32 bits, never 0 for a live window, unique among the windows of every
// process of the user (other processes address a window by it, see platform/ipc).
using WindowHandle = uint32_t;
inline constexpr WindowHandle NULL_WINDOW = 0;
// As parent: the window has no on-screen part; it only takes messages (no display needed).
inline constexpr WindowHandle HWND_MESSAGE = 0xFFFFFFFDu;

// Wide enough to carry a pointer, as on 64-bit Windows.
using WParam = uint64_t;
using LParam = int64_t;
using LResult = int64_t;

inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_CREATE = 0x0001;
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;
inline constexpr uint32_t WM_SETFOCUS = 0x0007;
inline constexpr uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_ERASEBKGND = 0x0014;
inline constexpr uint32_t WM_SHOWWINDOW = 0x0018;
inline constexpr uint32_t WM_DRAWITEM = 0x002B;
inline constexpr uint32_t WM_COPYDATA = 0x004A;
inline constexpr uint32_t WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uint32_t WM_TIMER = 0x0113;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_MOUSELEAVE = 0x02A3;
inline constexpr uint32_t WM_USER = 0x0400;

// Hit-test value of WM_NCLBUTTONDOWN: the press drags the window.
inline constexpr WParam HTCAPTION = 2;

// Window styles that decide what kind of on-screen window is made.
inline constexpr uint32_t WS_POPUP = 0x80000000u;  // borderless top-level window
inline constexpr uint32_t WS_CHILD = 0x40000000u;
inline constexpr uint32_t WS_VISIBLE = 0x10000000u;
inline constexpr uint32_t WS_CAPTION = 0x00C00000u;
inline constexpr uint32_t WS_SYSMENU = 0x00080000u;
inline constexpr uint32_t WS_MINIMIZEBOX = 0x00020000u;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOW = 5;

// What WM_COPYDATA's lParam points at (COPYDATASTRUCT). The bytes belong to the sender and
// are valid only while the procedure runs.
struct CopyDataStruct {
  uint64_t dwData;
  uint32_t cbData;
  const void* lpData;
};

// What WM_CREATE's lParam points at (the creation's own values).
struct CreateStruct {
  LParam createParam;
  WindowHandle parent;
  uint32_t style;
  int x;
  int y;
  int width;
  int height;
  std::string className;
  std::string title;
};

}  // namespace orvyn::platform
