/*
 * Gives the window the "wait" cursor through GDK and puts the former one back on destruction. The
 * constructor leaves m_shown empty off the main thread or when no GTK or GDK window is there yet,
 * and the destructor then does nothing.
 */
#include <gtk/gtk.h>

#include "platform/dialogs/screen_gtk.h"
#include "platform/dialogs/wait_cursor.h"

namespace orvyn::platform {

struct ScopedWaitCursor::Shown {
  GdkWindow* window = nullptr;
  GdkCursor* previous = nullptr;
};

ScopedWaitCursor::ScopedWaitCursor(WindowHandle window) {
  if (!detail::OnMainThread())
    return;
  GtkWindow* gtkWindow = detail::OwnerGtkWindow(window);
  if (gtkWindow == nullptr)
    return;
  GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(gtkWindow));
  if (gdkWindow == nullptr)
    return;
  m_shown = std::make_unique<Shown>();
  // Both references last until the destructor: gdk_window_get_cursor only lends its result, and
  // setting the wait cursor makes the window drop its own hold on the old one.
  m_shown->window = GDK_WINDOW(g_object_ref(gdkWindow));
  m_shown->previous = gdk_window_get_cursor(gdkWindow);
  if (m_shown->previous != nullptr)
    g_object_ref(m_shown->previous);
  GdkCursor* wait = gdk_cursor_new_from_name(gdk_window_get_display(gdkWindow), "wait");
  gdk_window_set_cursor(gdkWindow, wait);
  if (wait != nullptr)
    g_object_unref(wait);
  // The work that follows keeps the loop from running, so the cursor must reach the server now.
  gdk_display_flush(gdk_window_get_display(gdkWindow));
}

ScopedWaitCursor::~ScopedWaitCursor() {
  if (!m_shown)
    return;
  gdk_window_set_cursor(m_shown->window, m_shown->previous);
  gdk_display_flush(gdk_window_get_display(m_shown->window));
  if (m_shown->previous != nullptr)
    g_object_unref(m_shown->previous);
  g_object_unref(m_shown->window);
}

}  // namespace orvyn::platform
