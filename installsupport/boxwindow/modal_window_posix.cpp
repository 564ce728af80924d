/*
 * Runs a GTK window as a blocking dialog. RunModal makes the owner insensitive, creates and
 * centres the window, lets OnCreate fill it, then runs a nested main loop until the window's
 * destroy signal quits it. CloseLater ends that loop indirectly: an idle callback destroys the
 * window, and OnDestroy clears m_widget and m_closeSource. Key presses go to the focused MyWnd, or
 * to the window itself when no other MyWnd holds the focus.
 */
#include "installsupport/boxwindow/modal_window.h"

#include <string>

#include "installsupport/boxwindow/box_display.h"

namespace orvyn::installsupport::WinComponent {
namespace {

constexpr int kModalWidth = 600;
constexpr int kModalHeight = 300;

GdkMonitor* MonitorOf(GtkWindow* owner) {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr)
    return nullptr;
  if (owner != nullptr && gtk_widget_get_realized(GTK_WIDGET(owner)))
    return gdk_display_get_monitor_at_window(display, gtk_widget_get_window(GTK_WIDGET(owner)));
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  return monitor != nullptr ? monitor : gdk_display_get_monitor(display, 0);
}

}  // namespace

ModalWindow::~ModalWindow() {
  // A pending idle callback holds a raw pointer to this object, so it has to go before the object
  // does.
  if (m_closeSource != 0)
    g_source_remove(m_closeSource);
  m_closeSource = 0;
  if (m_widget != nullptr)
    gtk_widget_destroy(m_widget);
}

BoxRect ModalWindow::OwnerRect(GtkWindow* owner) {
  if (owner == nullptr)
    return WorkArea(nullptr);
  // A realized owner has a GdkWindow to ask for its frame, decorations included; before that there
  // are only GTK's own position and size.
  if (gtk_widget_get_realized(GTK_WIDGET(owner))) {
    GdkRectangle frame;
    gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(owner)), &frame);
    return {frame.x, frame.y, frame.width, frame.height};
  }
  BoxRect rect;
  gtk_window_get_position(owner, &rect.x, &rect.y);
  gtk_window_get_size(owner, &rect.width, &rect.height);
  return rect;
}

BoxRect ModalWindow::WorkArea(GtkWindow* owner) {
  GdkRectangle area{0, 0, 0, 0};
  if (GdkMonitor* monitor = MonitorOf(owner))
    gdk_monitor_get_workarea(monitor, &area);
  return {area.x, area.y, area.width, area.height};
}

void ModalWindow::RunModal(GtkWindow* owner, std::u16string_view title) {
  owner = AsOwnerWindow(owner);
  m_ownerWindow = owner;
  if (owner != nullptr) {
    // The nested loop can run code that destroys the owner; the reference keeps the object valid
    // for the calls after the loop.
    g_object_ref(owner);
    gtk_widget_set_sensitive(GTK_WIDGET(owner), FALSE);
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  Attach(window);
  std::string caption = ToUtf8(title);
  gtk_window_set_title(GTK_WINDOW(window), caption.c_str());
  if (owner != nullptr)
    gtk_window_set_transient_for(GTK_WINDOW(window), owner);
  gtk_window_set_modal(GTK_WINDOW(window), TRUE);
  gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
  g_signal_connect(window, "key-press-event", G_CALLBACK(&ModalWindow::OnKeyPress), this);
  g_signal_connect(window, "destroy", G_CALLBACK(&ModalWindow::OnDestroy), this);

  BoxRect ownerRect = OwnerRect(owner);
  gtk_window_set_default_size(GTK_WINDOW(window), kModalWidth, kModalHeight);
  // An owner at x 100 and 1000 wide puts the window at 100 + (1000 - 600) / 2 = 300. One only 400
  // wide gives 0, so the window sticks out by 100 on both sides.
  gtk_window_move(GTK_WINDOW(window), ownerRect.x + (ownerRect.width - kModalWidth) / 2,
                  ownerRect.y + (ownerRect.height - kModalHeight) / 2);
  OnCreate();
  gtk_widget_show_all(window);

  m_loop = g_main_loop_new(nullptr, FALSE);
  // If the window ended during OnCreate, OnDestroy found no loop to quit, and a loop started now
  // would wait for a signal already gone.
  if (m_widget != nullptr)
    g_main_loop_run(m_loop);
  g_main_loop_unref(m_loop);
  m_loop = nullptr;

  if (owner != nullptr) {
    gtk_widget_set_sensitive(GTK_WIDGET(owner), TRUE);
    gtk_window_present(owner);
    g_object_unref(owner);
  }
  m_ownerWindow = nullptr;
}

void ModalWindow::CloseLater() {
  if (m_closeSource == 0 && m_widget != nullptr)
    m_closeSource = g_idle_add(&ModalWindow::CloseFromIdle, this);
}

gboolean ModalWindow::OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer self) {
  auto* window = static_cast<ModalWindow*>(self);
  BoxKeyPress press = TranslateKey(*event);
  // A focused control sees the key first, as it would get it from the system.
  MyWnd* focused = MyWnd::FromWidget(gtk_window_get_focus(GTK_WINDOW(widget)));
  bool used = focused != nullptr && focused != window ? focused->OnKeyDown(press)
                                                      : window->OnKeyDown(press);
  return used ? TRUE : FALSE;
}

void ModalWindow::OnDestroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<ModalWindow*>(self);
  window->m_widget = nullptr;
  if (window->m_closeSource != 0)
    g_source_remove(window->m_closeSource);
  window->m_closeSource = 0;
  if (window->m_loop != nullptr)
    g_main_loop_quit(window->m_loop);
}

gboolean ModalWindow::CloseFromIdle(gpointer self) {
  auto* window = static_cast<ModalWindow*>(self);
  // Cleared before the destroy, or OnDestroy would remove the source being dispatched;
  // G_SOURCE_REMOVE below does that already.
  window->m_closeSource = 0;
  if (window->m_widget != nullptr)
    gtk_widget_destroy(window->m_widget);
  return G_SOURCE_REMOVE;
}

}  // namespace orvyn::installsupport::WinComponent
