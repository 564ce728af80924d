#pragma once
// Windows: registered classes, creation and destruction, procedures. A window belongs to the
// thread that created it; its procedure only ever runs on that thread (sends from other
// threads are queued to it, see send_message.h).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/messages.h"

namespace orvyn::platform {

using WindowProcedure =
    std::function<LResult(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)>;

// COLORREF: 0x00BBGGRR.
using ColorRef = uint32_t;
inline constexpr ColorRef RGB(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<ColorRef>(red) | (static_cast<ColorRef>(green) << 8) |
         (static_cast<ColorRef>(blue) << 16);
}
inline constexpr ColorRef NO_BACKGROUND = 0xFFFFFFFFu;

// The class styles of a window redrawn whole when its width or height changes (CS_HREDRAW |
// CS_VREDRAW); the system's headers give those names as macros.
inline constexpr uint32_t CLASS_STYLE_REDRAW_WHOLE = 0x0003u;

struct WindowClass {
  std::string name;
  WindowProcedure procedure;
  // Filled before each WM_PAINT of an on-screen window; NO_BACKGROUND leaves it alone. On
  // Windows a white or black background is also the class's brush, the stock one of its colour.
  ColorRef background = RGB(255, 255, 255);
  // Class styles (CS_...) and the number of the program's icon resource that the
  // class's windows show, large and small (0: none). Windows only: a Linux window repaints whole
  // and is given its icons by its program.
  uint32_t style = 0;
  int icon = 0;
};

// False when the name is empty, taken, or the procedure is missing.
bool RegisterWindowClass(const WindowClass& windowClass);
// False when no such class exists. Windows already made from it keep working.
bool UnregisterWindowClass(std::string_view name);

struct WindowCreation {
  std::string className;
  std::string title;  // UTF-8
  uint32_t style = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  // A top-level window's place and size are its client area's unless this asks for the whole
  // window's, frame and caption included (Windows; on Linux the window manager adds its frame
  // around the client area, which keeps the size).
  bool wholeWindowSize = false;
  // NULL_WINDOW for a top-level window, HWND_MESSAGE for a window without an on-screen part,
  // else the parent of a WS_CHILD window.
  WindowHandle parent = NULL_WINDOW;
  LParam createParam = 0;
};

// Makes the window on the calling thread and runs its WM_CREATE (lParam: a CreateStruct*)
// before returning. NULL_WINDOW when the class is unknown, WM_CREATE answered -1, or an
// on-screen window was asked for where there is no display or off the UI thread
// (InitializeUi in native_window.h).
WindowHandle CreateWindow(const WindowCreation& creation);

// Only the owning thread may destroy a window: WM_DESTROY reaches the procedure, then the
// window's children go, its timers stop, its pending posted messages are dropped, senders still
// waiting on it get a failure, and the handle stops being valid.
bool DestroyWindow(WindowHandle window);

bool IsWindow(WindowHandle window);
// The class name; empty for an invalid handle.
std::string GetWindowClassName(WindowHandle window);
// Kernel id of the thread that owns the window; 0 for an invalid handle.
uint32_t GetWindowThreadId(WindowHandle window);
WindowHandle GetParent(WindowHandle window);

// One pointer-sized value per window for its owner's use (GWLP_USERDATA).
bool SetWindowUserData(WindowHandle window, intptr_t value);
intptr_t GetWindowUserData(WindowHandle window);

// Replaces the window's procedure (subclassing) and gives back the one it had, for the new one
// to hand on to. Owning thread only; an empty function for an invalid handle.
WindowProcedure SetWindowProcedure(WindowHandle window, WindowProcedure procedure);

// What an unhandled message does: WM_CLOSE destroys the window, WM_NCLBUTTONDOWN with
// HTCAPTION starts dragging an on-screen window; everything else answers 0.
LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

}  // namespace orvyn::platform
