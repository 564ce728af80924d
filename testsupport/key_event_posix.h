#pragma once
// For Linux tests of GTK windows: a key event as the display would deliver it to a window, with
// the keyboard's key code for the key and the seat's keyboard as its device. The caller hands it
// on (put in the display's queue, or given to GTK at once) and frees it. Header-only: the tests
// that use it link GDK themselves.
#include <gdk/gdk.h>

namespace orvyn::testsupport {

inline GdkEvent* NewKeyPress(GdkWindow* window, guint keyval, guint state = 0) {
  GdkDisplay* display = gdk_window_get_display(window);
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(window));
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.keyval = keyval;
  event->key.state = state;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys,
                                        &count) &&
      count > 0) {
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    event->key.group = static_cast<guint8>(keys[0].group);
  }
  g_free(keys);
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
  return event;
}

}  // namespace orvyn::testsupport
