/*
 * Puts windows on screen with GTK 3 and turns GTK's signals into window messages.
 * CreateNativeWindow builds a NativeWindow and hands it to the window's record, which then owns
 * it; the public calls find it again by handle through OwnNative and act on its widgets. Signals
 * travel the other way, from the static handlers through SendMessage to the window's procedure,
 * and a draw signal lends its cairo context to PaintScope for the length of one WM_PAINT.
 * InitializeUi has to succeed on the main thread before a window can be made here.
 */
#include "platform/ui/native_window.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/threads/thread_calls.h"
#include "platform/ui/native_window_internal.h"
#include "platform/ui/send_message.h"
#include "platform/ui/window_registry.h"

namespace orvyn::platform {
namespace {

constexpr const char* kGdkGlVariable = "GDK_GL";

}  // namespace

namespace detail {
namespace {

// Key of the object data that ties a widget back to its window's handle. It is set on the
// GtkWindow, its fixed container and a child's canvas, so WindowFromGtkWidget works from each of
// them.
constexpr const char* kHandleKey = "orvyn-window-handle";

// Relies on Linux giving a process's first thread an id equal to the process id.
bool OnMainThread() {
  return static_cast<pid_t>(CurrentThreadId()) == ::getpid();
}

// Packs a point as mouse messages carry it. Fractions are cut off, and going through int16_t keeps
// negative positions as two's complement: (10.7, 20) gives 0x0014000A, (-3, 5) gives 0x0005FFFD. A
// receiver has to sign-extend each half.
LParam PointParam(double x, double y) {
  const auto lx = static_cast<uint16_t>(static_cast<int16_t>(x));
  const auto ly = static_cast<uint16_t>(static_cast<int16_t>(y));
  return static_cast<LParam>(static_cast<uint32_t>(lx) | (static_cast<uint32_t>(ly) << 16));
}

// Red sits in the lowest byte and blue in the third, while cairo wants fractions from 0 to 1:
// 0x000080FF becomes red 1.0, green about 0.5, blue 0.
void SetSourceColour(cairo_t* cr, ColorRef colour) {
  cairo_set_source_rgb(cr, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                       ((colour >> 16) & 0xFF) / 255.0);
}

}  // namespace

// The widgets of one window, in one of two forms: a top-level window has m_window and m_fixed, a
// child has m_canvas, m_parent and m_top. The code tells the forms apart by which of these
// pointers are null. The signal handlers get this object's address as their data, so it must not
// move while they are connected.
class NativeWindow {
 public:
  NativeWindow(WindowHandle handle, ColorRef background)
      : m_handle(handle), m_background(background) {}
  ~NativeWindow() {
    // Handlers go first: destroying a widget can itself emit signals, which would otherwise reach
    // an object that is being torn down.
    for (GtkWidget* widget : {m_window, m_canvas}) {
      if (widget != nullptr) {
        g_signal_handlers_disconnect_by_data(widget, this);
      }
    }
    if (m_window != nullptr) {
      // Destroying takes the widget out of GTK's hands; the unref then gives back the reference
      // that g_object_ref_sink took at creation. The canvas below follows the same pair of steps.
      gtk_widget_destroy(m_window);
      g_object_unref(m_window);
    }
    if (m_canvas != nullptr) {
      gtk_widget_destroy(m_canvas);
      g_object_unref(m_canvas);
    }
  }

  bool CreateTopLevel(const WindowCreation& creation);
  bool CreateChild(NativeWindow& parent, const WindowCreation& creation);
  bool ReplaceCanvas(GtkWidget* widget);

  GtkWidget* TopLevel() const { return m_window; }
  GtkWidget* Canvas() const { return m_canvas; }
  GtkWidget* Fixed() const { return m_fixed; }
  // Null except while OnDraw is sending WM_PAINT.
  cairo_t* Painting() const { return m_painting; }
  void SetCloseEnabled(bool enabled) { m_closeEnabled = enabled; }
  void BeginDrag();
  int OffsetX() const { return m_offsetX; }
  int OffsetY() const { return m_offsetY; }
  NativeWindow* Parent() const { return m_parent; }
  // Records the place only; the caller moves the widget itself, as MoveWindow does.
  void SetOffset(int x, int y) {
    m_offsetX = x;
    m_offsetY = y;
  }

 private:
  void ConnectCanvas();
  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self);
  static gboolean OnButton(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer self);
  static gboolean OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer self);
  static gboolean OnFocus(GtkWidget*, GdkEventFocus* event, gpointer self);
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);

  WindowHandle m_handle;
  ColorRef m_background;
  GtkWidget* m_window = nullptr;  // top-level only
  GtkWidget* m_fixed = nullptr;   // top-level only: holds the children, owned by m_window
  GtkWidget* m_canvas = nullptr;  // child only: its drawing area
  // Neither this pointer nor m_top owns what it points to.
  NativeWindow* m_parent = nullptr;
  NativeWindow* m_top = nullptr;  // child only
  int m_offsetX = 0;              // a child's place inside its top-level window
  int m_offsetY = 0;
  cairo_t* m_painting = nullptr;
  bool m_closeEnabled = true;
  // The last primary-button press, kept because a window-manager drag must name the button, screen
  // position and time that started it. 0 means no press was seen yet.
  guint m_pressButton = 0;
  double m_pressRootX = 0;
  double m_pressRootY = 0;
  guint32 m_pressTime = 0;
};

// Builds the GtkWindow with a GtkFixed inside it. The window carries title, frame, close and
// focus; the fixed container is the client area, which is drawn on, takes the mouse and holds the
// child windows. The window stays hidden until ShowNativeWindow shows it.
bool NativeWindow::CreateTopLevel(const WindowCreation& creation) {
  m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_object_ref_sink(m_window);
  g_object_set_data(G_OBJECT(m_window), kHandleKey, GUINT_TO_POINTER(m_handle));
  gtk_window_set_title(GTK_WINDOW(m_window), creation.title.c_str());
  // WS_POPUP wins over WS_CAPTION: a window with both styles gets no frame.
  gtk_window_set_decorated(GTK_WINDOW(m_window),
                           (creation.style & WS_POPUP) == 0 && (creation.style & WS_CAPTION) != 0);
  gtk_window_set_resizable(GTK_WINDOW(m_window), FALSE);
  gtk_window_move(GTK_WINDOW(m_window), creation.x, creation.y);
  m_fixed = gtk_fixed_new();
  // With a GdkWindow of its own the container can receive pointer events, and their coordinates
  // count from the client area's corner.
  gtk_widget_set_has_window(m_fixed, TRUE);
  // A window that is not resizable takes its size from what its content requests, so the client
  // size is set here and not on the GtkWindow.
  gtk_widget_set_size_request(m_fixed, creation.width, creation.height);
  g_object_set_data(G_OBJECT(m_fixed), kHandleKey, GUINT_TO_POINTER(m_handle));
  gtk_container_add(GTK_CONTAINER(m_window), m_fixed);
  gtk_widget_show(m_fixed);
  g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(m_window, "focus-in-event", G_CALLBACK(OnFocus), this);
  g_signal_connect(m_window, "focus-out-event", G_CALLBACK(OnFocus), this);
  GtkWidget* events = m_fixed;
  gtk_widget_add_events(events, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                    GDK_BUTTON_RELEASE_MASK | GDK_LEAVE_NOTIFY_MASK);
  g_signal_connect(events, "draw", G_CALLBACK(OnDraw), this);
  g_signal_connect(events, "button-press-event", G_CALLBACK(OnButton), this);
  g_signal_connect(events, "button-release-event", G_CALLBACK(OnButton), this);
  g_signal_connect(events, "motion-notify-event", G_CALLBACK(OnMotion), this);
  g_signal_connect(events, "leave-notify-event", G_CALLBACK(OnLeave), this);
  return true;
}

bool NativeWindow::CreateChild(NativeWindow& parent, const WindowCreation& creation) {
  // Every child draws inside its top-level window's container, at its place there.
  NativeWindow* top = parent.m_fixed != nullptr ? &parent : parent.m_top;
  if (top == nullptr) {
    return false;
  }
  m_top = top;
  // A parent that is itself a child adds its own offset, since both widgets lie in the same
  // container. With the parent at (10, 20), a child created at (5, 5) is put at (15, 25); directly
  // under a top-level window it stays at (5, 5).
  m_offsetX = creation.x + (parent.m_fixed != nullptr ? 0 : parent.m_offsetX);
  m_offsetY = creation.y + (parent.m_fixed != nullptr ? 0 : parent.m_offsetY);
  m_parent = &parent;
  m_canvas = gtk_drawing_area_new();
  g_object_ref_sink(m_canvas);
  g_object_set_data(G_OBJECT(m_canvas), kHandleKey, GUINT_TO_POINTER(m_handle));
  gtk_widget_set_size_request(m_canvas, creation.width, creation.height);
  gtk_widget_add_events(m_canvas, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                      GDK_BUTTON_RELEASE_MASK | GDK_LEAVE_NOTIFY_MASK |
                                      GDK_FOCUS_CHANGE_MASK);
  // A drawing area does not take the keyboard focus by default; without this the grabs in OnButton
  // and SetFocus would have no effect.
  gtk_widget_set_can_focus(m_canvas, TRUE);
  g_signal_connect(m_canvas, "draw", G_CALLBACK(OnDraw), this);
  g_signal_connect(m_canvas, "button-press-event", G_CALLBACK(OnButton), this);
  g_signal_connect(m_canvas, "button-release-event", G_CALLBACK(OnButton), this);
  g_signal_connect(m_canvas, "motion-notify-event", G_CALLBACK(OnMotion), this);
  g_signal_connect(m_canvas, "leave-notify-event", G_CALLBACK(OnLeave), this);
  g_signal_connect(m_canvas, "focus-in-event", G_CALLBACK(OnFocus), this);
  g_signal_connect(m_canvas, "focus-out-event", G_CALLBACK(OnFocus), this);
  gtk_fixed_put(GTK_FIXED(top->m_fixed), m_canvas, m_offsetX, m_offsetY);
  return true;
}

// Swaps the child's drawing area for the given widget, keeping place, requested size and
// visibility. Fails for a top-level window, which has no canvas. The widget must not sit in
// another container yet, as gtk_fixed_put expects one without a parent.
bool NativeWindow::ReplaceCanvas(GtkWidget* widget) {
  if (m_canvas == nullptr || m_top == nullptr) {
    return false;
  }
  int width = 0;
  int height = 0;
  // Size and visibility have to be read before the old canvas is destroyed.
  gtk_widget_get_size_request(m_canvas, &width, &height);
  const bool visible = gtk_widget_get_visible(m_canvas) != FALSE;
  g_signal_handlers_disconnect_by_data(m_canvas, this);
  gtk_widget_destroy(m_canvas);
  g_object_unref(m_canvas);
  // The hosted widget handles its own drawing and input: none of the canvas's signals apply.
  m_canvas = widget;
  // Takes over a floating reference, or adds one to a widget somebody else already holds; the
  // destructor gives it back in both cases.
  g_object_ref_sink(m_canvas);
  g_object_set_data(G_OBJECT(m_canvas), kHandleKey, GUINT_TO_POINTER(m_handle));
  gtk_widget_set_size_request(m_canvas, width, height);
  gtk_fixed_put(GTK_FIXED(m_top->m_fixed), m_canvas, m_offsetX, m_offsetY);
  if (visible) {
    gtk_widget_show(m_canvas);
  }
  return true;
}

gboolean NativeWindow::OnDraw(GtkWidget*, cairo_t* cr, gpointer self) {
  auto* native = static_cast<NativeWindow*>(self);
  // The background is laid down before the procedure runs, so WM_PAINT draws on top of it. With
  // NO_BACKGROUND what was there before shows through.
  if (native->m_background != NO_BACKGROUND) {
    SetSourceColour(cr, native->m_background);
    cairo_paint(cr);
  }
  // Save and restore keep clips, transforms and colours set by the procedure from leaking into the
  // drawing GTK does next with the same context.
  cairo_save(cr);
  native->m_painting = cr;
  SendMessage(native->m_handle, WM_PAINT, 0, 0);
  native->m_painting = nullptr;
  cairo_restore(cr);
  return FALSE;  // a top-level's children are drawn after it
}

gboolean NativeWindow::OnButton(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* native = static_cast<NativeWindow*>(self);
  // GTK reports a double click as an extra event besides the plain presses. Letting just plain
  // presses and releases through gives one WM_LBUTTONDOWN for each press.
  if (event->button != GDK_BUTTON_PRIMARY ||
      (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE)) {
    return FALSE;
  }
  const bool press = event->type == GDK_BUTTON_PRESS;
  if (press) {
    native->m_pressButton = event->button;
    native->m_pressRootX = event->x_root;
    native->m_pressRootY = event->y_root;
    native->m_pressTime = event->time;
    // A click on a child moves the keyboard focus to it before the procedure hears of the press. A
    // top-level window has no canvas, so a click on its own area leaves the focus where it is.
    if (native->m_canvas != nullptr) {
      gtk_widget_grab_focus(native->m_canvas);
    }
  }
  SendMessage(native->m_handle, press ? WM_LBUTTONDOWN : WM_LBUTTONUP, 0,
              PointParam(event->x, event->y));
  // Handled here, so the event does not travel on from a child to its top-level window, which
  // would take the child's coordinates for its own.
  return TRUE;
}

gboolean NativeWindow::OnMotion(GtkWidget*, GdkEventMotion* event, gpointer self) {
  auto* native = static_cast<NativeWindow*>(self);
  SendMessage(native->m_handle, WM_MOUSEMOVE, 0, PointParam(event->x, event->y));
  return TRUE;
}

gboolean NativeWindow::OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer self) {
  // Crossings into a child window are no leave for the window under the pointer.
  if (event->detail == GDK_NOTIFY_INFERIOR) {
    return FALSE;
  }
  SendMessage(static_cast<NativeWindow*>(self)->m_handle, WM_MOUSELEAVE, 0, 0);
  return FALSE;
}

gboolean NativeWindow::OnFocus(GtkWidget*, GdkEventFocus* event, gpointer self) {
  SendMessage(static_cast<NativeWindow*>(self)->m_handle,
              event->in != 0 ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
  // GTK's own handler must still run, because GtkWindow keeps its active state and focus widget up
  // to date there.
  return FALSE;
}

gboolean NativeWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* native = static_cast<NativeWindow*>(self);
  if (native->m_closeEnabled) {
    SendMessage(native->m_handle, WM_CLOSE, 0, 0);
  }
  // Returning TRUE also stops GTK from destroying the window by itself, so a close that is
  // disabled has no effect at all.
  return TRUE;  // the procedure decides (DefWindowProc destroys the window)
}

// Does nothing for a child, or before the first primary press on the window's own area. Presses on
// a child are recorded in that child's object and do not count here.
void NativeWindow::BeginDrag() {
  if (m_window != nullptr && m_pressButton != 0) {
    gtk_window_begin_move_drag(GTK_WINDOW(m_window), static_cast<gint>(m_pressButton),
                               static_cast<gint>(m_pressRootX), static_cast<gint>(m_pressRootY),
                               m_pressTime);
  }
}

// Deletes at a point where the class is complete, for code that knows it by forward declaration
// alone.
void DeleteNativeWindow(NativeWindow* native) {
  delete native;
}

// The record receives its on-screen part in the last step, so a failure on the way leaves
// record.native as it was and frees the half-built object.
bool CreateNativeWindow(WindowRecord& record, const WindowCreation& creation) {
  if (!OnMainThread() || !IsUiInitialized()) {
    return false;
  }
  auto native = std::unique_ptr<NativeWindow, NativeWindowDeleter>(
      new NativeWindow(record.handle, record.background));
  if (creation.parent == NULL_WINDOW) {
    if (!native->CreateTopLevel(creation)) {
      return false;
    }
  } else {
    auto parent = FindOwnWindowRecord(creation.parent);
    // A parent alone is not enough: it must belong to the caller and have an on-screen part, and
    // the new window must carry WS_CHILD.
    if (!parent || !parent->native || (creation.style & WS_CHILD) == 0 ||
        !native->CreateChild(*parent->native, creation)) {
      return false;
    }
    if ((creation.style & WS_VISIBLE) != 0) {
      gtk_widget_show(native->Canvas());
    }
  }
  record.native = std::move(native);
  return true;
}

// Works on the GtkWindow or on the child's canvas, which may be a hosted widget. Minimizing a
// child does nothing. Commands without a case of their own show the window, and SW_SHOWNORMAL also
// brings a minimized one back.
void ShowNativeWindow(WindowRecord& record, int command) {
  if (!record.native) {
    return;
  }
  GtkWidget* widget =
      record.native->TopLevel() != nullptr ? record.native->TopLevel() : record.native->Canvas();
  switch (command) {
    case SW_HIDE:
      gtk_widget_hide(widget);
      break;
    case SW_MINIMIZE:
      if (record.native->TopLevel() != nullptr) {
        gtk_window_iconify(GTK_WINDOW(widget));
      }
      break;
    default:
      gtk_widget_show(widget);
      if (record.native->TopLevel() != nullptr && command == SW_SHOWNORMAL) {
        gtk_window_deiconify(GTK_WINDOW(widget));
      }
      break;
  }
}

void BeginNativeWindowDrag(WindowRecord& record, LParam) {
  if (record.native) {
    record.native->BeginDrag();
  }
}

namespace {

// Looks up the on-screen part of a window of the calling thread; null off the main thread, for
// unknown handles and for windows without such a part. The caller must hold on to keep while it
// uses the returned pointer, since the record owns the object.
NativeWindow* OwnNative(WindowHandle window, std::shared_ptr<WindowRecord>* keep) {
  if (!OnMainThread()) {
    return nullptr;
  }
  *keep = FindOwnWindowRecord(window);
  return *keep ? (*keep)->native.get() : nullptr;
}

// For a top-level window this is the container, not the GtkWindow, so sizes and invalid areas
// refer to the client area without the frame.
GtkWidget* DrawingWidget(NativeWindow* native) {
  return native->TopLevel() != nullptr ? native->Fixed() : native->Canvas();
}

}  // namespace
}  // namespace detail

using detail::NativeWindow;

bool InitializeUi(UiGraphics graphics) {
  // A later call succeeds at once, from other threads too, and its graphics argument is ignored.
  if (IsUiInitialized()) {
    return true;
  }
  if (!detail::OnMainThread()) {
    return false;
  }
  if (graphics == UiGraphics::kDefault) {
    return gtk_init_check(nullptr, nullptr) != FALSE;
  }
  // GDK reads the setting once while it starts; it is put back at once so that no program
  // started from here inherits it.
  const char* before = std::getenv(kGdkGlVariable);
  // Copied, because the pointer from getenv need not survive the setenv below. The optional keeps
  // a variable that was unset apart from one set to an empty text, so each is put back as it was.
  const std::optional<std::string> saved =
      before != nullptr ? std::optional<std::string>(before) : std::nullopt;
  ::setenv(kGdkGlVariable, "disable", 1);
  const bool opened = gtk_init_check(nullptr, nullptr) != FALSE;
  if (saved) {
    ::setenv(kGdkGlVariable, saved->c_str(), 1);
  } else {
    ::unsetenv(kGdkGlVariable);
  }
  return opened;
}

bool IsUiInitialized() {
  return gdk_display_get_default() != nullptr;
}

// The pointer is borrowed: a caller that keeps it beyond the window's life needs a reference of
// its own.
GtkWindow* GetGtkWindow(WindowHandle window) {
  std::shared_ptr<detail::WindowRecord> keep;
  NativeWindow* native = detail::OwnNative(window, &keep);
  return native != nullptr && native->TopLevel() != nullptr ? GTK_WINDOW(native->TopLevel())
                                                            : nullptr;
}

GtkWidget* GetGtkWidget(WindowHandle window) {
  std::shared_ptr<detail::WindowRecord> keep;
  NativeWindow* native = detail::OwnNative(window, &keep);
  return native != nullptr ? detail::DrawingWidget(native) : nullptr;
}

// Looks at the widget itself and not at its parents, so an untagged widget inside a hosted one
// gives NULL_WINDOW. The IsWindow check drops handles whose window is gone while the widget still
// carries the tag.
WindowHandle WindowFromGtkWidget(GtkWidget* widget) {
  if (widget == nullptr) {
    return NULL_WINDOW;
  }
  const WindowHandle handle =
      GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(widget), detail::kHandleKey));
  return IsWindow(handle) ? handle : NULL_WINDOW;
}

bool ShowWindow(WindowHandle window, int command) {
  std::shared_ptr<detail::WindowRecord> keep;
  if (detail::OwnNative(window, &keep) == nullptr) {
    return false;
  }
  const bool wasVisible = IsWindowVisible(window);
  detail::ShowNativeWindow(*keep, command);
  return wasVisible;
}

bool IsWindowVisible(WindowHandle window) {
  std::shared_ptr<detail::WindowRecord> keep;
  NativeWindow* native = detail::OwnNative(window, &keep);
  if (native == nullptr) {
    return false;
  }
  GtkWidget* widget = native->TopLevel() != nullptr ? native->TopLevel() : native->Canvas();
  // This is the widget's own flag: a shown child counts as visible even while its top-level window
  // is hidden.
  return gtk_widget_get_visible(widget) != FALSE;
}

bool SetForegroundWindow(WindowHandle window) {
  GtkWindow* gtkWindow = GetGtkWindow(window);
  if (gtkWindow == nullptr) {
    return false;
  }
  gtk_window_present(gtkWindow);
  return true;
}

bool SetFocus(WindowHandle window) {
  std::shared_ptr<detail::WindowRecord> keep;
  NativeWindow* native = detail::OwnNative(window, &keep);
  if (native == nullptr) {
    return false;
  }
  GtkWindow* top = nullptr;
  if (native->TopLevel() == nullptr) {
    gtk_widget_grab_focus(native->Canvas());
    top = GTK_WINDOW(gtk_widget_get_toplevel(native->Canvas()));
  } else {
    // The window itself takes the keys once none of its widgets holds the focus.
    top = GTK_WINDOW(native->TopLevel());
    gtk_window_set_focus(top, nullptr);
  }
  // As on Windows, the focus comes with its window's activation.
  if (!gtk_window_is_active(top)) {
    gtk_window_present(top);
  }
  return true;
}

WindowHandle GetFocus() {
  if (!detail::OnMainThread() || !IsUiInitialized()) {
    return NULL_WINDOW;
  }
  WindowHandle focused = NULL_WINDOW;
  // The list also holds GTK windows that are not ours, such as dialogs; they carry no handle and
  // are skipped. The list belongs to the caller, the windows in it do not.
  GList* tops = gtk_window_list_toplevels();
  for (GList* item = tops; item != nullptr && focused == NULL_WINDOW; item = item->next) {
    GtkWindow* top = GTK_WINDOW(item->data);
    const WindowHandle window = WindowFromGtkWidget(GTK_WIDGET(top));
    if (window == NULL_WINDOW || !gtk_window_is_active(top)) {
      continue;
    }
    const WindowHandle child = WindowFromGtkWidget(gtk_window_get_focus(top));
    focused = child != NULL_WINDOW ? child : window;
  }
  g_list_free(tops);
  return focused;
}

bool SetWindowText(WindowHandle window, const std::string& text) {
  GtkWindow* gtkWindow = GetGtkWindow(window);
  if (gtkWindow == nullptr) {
    return false;
  }
  gtk_window_set_title(gtkWindow, text.c_str());
  return true;
}

bool GetClientRect(WindowHandle window, Rect* rect) {
  GtkWidget* widget = GetGtkWidget(window);
  if (widget == nullptr) {
    return false;
  }
  int width = 0;
  int height = 0;
  // Before the widget is realized GTK has given it no real size, so the requested one is reported;
  // afterwards the allocated size counts.
  gtk_widget_get_size_request(widget, &width, &height);
  if (gtk_widget_get_realized(widget)) {
    width = gtk_widget_get_allocated_width(widget);
    height = gtk_widget_get_allocated_height(widget);
  }
  *rect = {0, 0, width, height};
  return true;
}

bool MoveWindow(WindowHandle window, int x, int y, int width, int height) {
  std::shared_ptr<detail::WindowRecord> keep;
  NativeWindow* native = detail::OwnNative(window, &keep);
  if (native == nullptr) {
    return false;
  }
  if (native->TopLevel() != nullptr) {
    gtk_window_move(GTK_WINDOW(native->TopLevel()), x, y);
    gtk_widget_set_size_request(native->Fixed(), width, height);
    gtk_window_resize(GTK_WINDOW(native->TopLevel()), width, height);
    return true;
  }
  NativeWindow* parent = native->Parent();
  // Positions are relative to the parent, as in CreateChild: moving to (5, 5) inside a child
  // placed at (10, 20) gives (15, 25) in the container.
  const bool nested = parent != nullptr && parent->Fixed() == nullptr;
  native->SetOffset(x + (nested ? parent->OffsetX() : 0), y + (nested ? parent->OffsetY() : 0));
  GtkWidget* fixed = gtk_widget_get_parent(native->Canvas());
  // The canvas has no parent once its top-level window was destroyed; then the new offset and size
  // are just recorded.
  if (GTK_IS_FIXED(fixed)) {
    gtk_fixed_move(GTK_FIXED(fixed), native->Canvas(), native->OffsetX(), native->OffsetY());
  }
  gtk_widget_set_size_request(native->Canvas(), width, height);
  return true;
}

namespace {

GdkRectangle PrimaryMonitorArea() {
  GdkRectangle area{0, 0, 0, 0};
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) {
    return area;
  }
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // A display need not name a primary monitor; the first one stands in for it. Without a monitor
  // the area stays 0 x 0.
  if (monitor == nullptr) {
    monitor = gdk_display_get_monitor(display, 0);
  }
  if (monitor != nullptr) {
    gdk_monitor_get_geometry(monitor, &area);
  }
  return area;
}

}  // namespace

int GetScreenWidth() {
  return PrimaryMonitorArea().width;
}

int GetScreenHeight() {
  return PrimaryMonitorArea().height;
}

bool InvalidateRect(WindowHandle window, const Rect* rect) {
  GtkWidget* widget = GetGtkWidget(window);
  if (widget == nullptr) {
    return false;
  }
  if (rect == nullptr) {
    gtk_widget_queue_draw(widget);
  } else {
    gtk_widget_queue_draw_area(widget, rect->left, rect->top, rect->Width(), rect->Height());
  }
  return true;
}

bool UpdateWindow(WindowHandle window) {
  // GTK paints what is invalid on its next frame by itself; nothing else is to be painted.
  return GetGtkWidget(window) != nullptr;
}

bool SetWindowRegion(WindowHandle window, const Region& region) {
  std::shared_ptr<detail::WindowRecord> keep;
  NativeWindow* native = detail::OwnNative(window, &keep);
  if (native == nullptr) {
    return false;
  }
  GtkWidget* widget = native->TopLevel() != nullptr ? native->TopLevel() : native->Canvas();
  // A null region removes the shape, while an empty cairo region would hide the whole window.
  if (region.empty()) {
    gtk_widget_shape_combine_region(widget, nullptr);
    gtk_widget_input_shape_combine_region(widget, nullptr);
    return true;
  }
  cairo_region_t* shape = cairo_region_create();
  // Overlapping rectangles merge: left 0 to right 10 and left 5 to right 20, at equal height,
  // become one strip 20 wide.
  for (const Rect& r : region) {
    const cairo_rectangle_int_t rectangle{r.left, r.top, r.Width(), r.Height()};
    cairo_region_union_rectangle(shape, &rectangle);
  }
  gtk_widget_shape_combine_region(widget, shape);
  gtk_widget_input_shape_combine_region(widget, shape);
  cairo_region_destroy(shape);
  return true;
}

bool HostWidget(WindowHandle child, GtkWidget* widget) {
  std::shared_ptr<detail::WindowRecord> keep;
  NativeWindow* native = detail::OwnNative(child, &keep);
  return native != nullptr && widget != nullptr && native->ReplaceCanvas(widget);
}

bool SetCloseEnabled(WindowHandle window, bool enabled) {
  std::shared_ptr<detail::WindowRecord> keep;
  NativeWindow* native = detail::OwnNative(window, &keep);
  if (native == nullptr || native->TopLevel() == nullptr) {
    return false;
  }
  // The flag stops the close event in OnDelete; the deletable hint changes how the title bar
  // looks. Both are needed, as a window manager may send the event in spite of the hint.
  native->SetCloseEnabled(enabled);
  gtk_window_set_deletable(GTK_WINDOW(native->TopLevel()), enabled ? TRUE : FALSE);
  return true;
}

PaintScope::PaintScope(WindowHandle window) : m_context(nullptr) {
  std::shared_ptr<detail::WindowRecord> keep;
  if (NativeWindow* native = detail::OwnNative(window, &keep)) {
    m_context = native->Painting();
  }
}

}  // namespace orvyn::platform
