#include "platform/dialogs/wait_cursor.h"

#include <gtk/gtk.h>

#include "platform/dialogs/screen_dialogs.h"

namespace orvyn::platform {

ScopedWaitCursor::ScopedWaitCursor(WindowHandle window) {
  if (!detail::OnMainThread())
    return;
  GtkWindow* gtkWindow = detail::OwnerGtkWindow(window);
  if (gtkWindow == nullptr)
    return;
  m_window = gtk_widget_get_window(GTK_WIDGET(gtkWindow));
  if (m_window == nullptr)
    return;
  g_object_ref(m_window);
  m_previous = gdk_window_get_cursor(m_window);
  if (m_previous != nullptr)
    g_object_ref(m_previous);
  GdkCursor* wait = gdk_cursor_new_from_name(gdk_window_get_display(m_window), "wait");
  gdk_window_set_cursor(m_window, wait);
  if (wait != nullptr)
    g_object_unref(wait);
  // The work that follows keeps the loop from running, so the cursor must reach the server now.
  gdk_display_flush(gdk_window_get_display(m_window));
}

ScopedWaitCursor::~ScopedWaitCursor() {
  if (m_window == nullptr)
    return;
  gdk_window_set_cursor(m_window, m_previous);
  gdk_display_flush(gdk_window_get_display(m_window));
  if (m_previous != nullptr)
    g_object_unref(m_previous);
  g_object_unref(m_window);
}

}  // namespace orvyn::platform
