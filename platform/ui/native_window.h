#pragma once
// The on-screen side of windows, on GTK 3. Every call here is for the process's main thread,
// the one GTK runs on; windows of other threads have no on-screen part.
//
// A top-level window (parent NULL_WINDOW) is a GtkWindow: WS_POPUP makes it borderless,
// WS_CAPTION gives it a title bar; it is never resizable by the user. A WS_CHILD window is a
// widget with its own drawing surface placed at its position inside its parent. Both paint
// through WM_PAINT (PaintScope below) and report the mouse as WM_MOUSEMOVE, WM_LBUTTONDOWN,
// WM_LBUTTONUP and WM_MOUSELEAVE (lParam: x in the low 16 bits, y in the next 16), focus as
// WM_SETFOCUS / WM_KILLFOCUS; the window manager's close becomes WM_CLOSE.
#include <cstdint>
#include <string>

#include "platform/ui/geometry.h"
#include "platform/ui/messages.h"
#include "platform/ui/paint_context.h"

typedef struct _GtkWindow GtkWindow;
typedef struct _GtkWidget GtkWidget;

namespace orvyn::platform {

// What a program's windows draw with. kCairoOnly skips GDK's GL set-up when the display opens
// (a probe of every GL visual, which takes some hundred milliseconds where GL runs in software),
// for programs whose windows are all painted with cairo. Programs started later are not affected.
enum class UiGraphics { kDefault, kCairoOnly };

// Opens the display (gtk_init_check). Call once on the main thread before making on-screen
// windows; false when there is no display.
bool InitializeUi(UiGraphics graphics = UiGraphics::kDefault);
bool IsUiInitialized();

// The GtkWindow behind a top-level window (for dialogs that it owns); null for message-only
// and child windows, invalid handles and other threads' windows.
GtkWindow* GetGtkWindow(WindowHandle window);
// The widget that draws the window (top-level or child); null as above.
GtkWidget* GetGtkWidget(WindowHandle window);
// The window whose widget this is, or NULL_WINDOW.
WindowHandle WindowFromGtkWidget(GtkWidget* widget);

// SW_SHOW, SW_SHOWNORMAL, SW_HIDE, SW_MINIMIZE; true when the window was visible before.
bool ShowWindow(WindowHandle window, int command);
bool IsWindowVisible(WindowHandle window);
// Brings the top-level window to the front.
bool SetForegroundWindow(WindowHandle window);
// Gives the window the keyboard focus: a child takes it inside its top-level window, a top-level
// window takes it from its children; the top-level window is activated when it is not active.
bool SetFocus(WindowHandle window);
// The calling thread's window that has the keyboard focus: the focused child of the active
// top-level window, else that window itself; NULL_WINDOW when no window of the thread is active.
WindowHandle GetFocus();
bool SetWindowText(WindowHandle window, const std::string& text);
// The client area's size as (0, 0, width, height); false for windows without an on-screen part.
bool GetClientRect(WindowHandle window, Rect* rect);
// Places (relative to the screen, or to the parent for a child) and sizes the window.
bool MoveWindow(WindowHandle window, int x, int y, int width, int height);
// The primary screen's size (SM_CXSCREEN, SM_CYSCREEN); 0 x 0 without a display.
int GetScreenWidth();
int GetScreenHeight();

// Asks for a WM_PAINT of the whole window (null) or of one rectangle of it.
bool InvalidateRect(WindowHandle window, const Rect* rect);
// Paints what is invalid of the window, and nothing else: a window with nothing invalid is not
// painted (a caller that wants a whole repaint invalidates first). On Windows the paint comes
// within the call; GTK paints on its next frame, which comes within a display refresh.
bool UpdateWindow(WindowHandle window);

// The window's shape (and where it takes the mouse): only the region's pixels are shown. An
// empty region makes the whole rectangle count again.
bool SetWindowRegion(WindowHandle window, const Region& region);

// Makes a child window the home of a widget that draws and takes its input itself (a browser,
// say) in place of the child's own drawing surface: the widget sits at the child's place and
// size and is moved, sized, shown and hidden with it. The window keeps a reference to the widget
// until it is destroyed. False for a window that is not a child of the caller's, or a null widget.
bool HostWidget(WindowHandle child, GtkWidget* widget);

// Whether the window manager's close (title-bar button, Alt+F4) reaches the procedure as
// WM_CLOSE; disabled, it is dropped and the close button is greyed out. Sent or posted
// WM_CLOSE messages are not affected.
bool SetCloseEnabled(WindowHandle window, bool enabled);

// Where WM_PAINT draws: valid only inside the procedure's WM_PAINT (BeginPaint/EndPaint).
// context() is null when the window is not painting now.
class PaintScope {
 public:
  explicit PaintScope(WindowHandle window);
  ~PaintScope() = default;
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;

  PaintContext context() const { return m_context; }

 private:
  PaintContext m_context;
};

}  // namespace orvyn::platform
