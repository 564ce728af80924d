/*
 * Window timers built on GLib timeout sources, each attached to the main context of the owning
 * thread's queue. The window's record keeps a reference to each source until it is stopped, while
 * the callback data names the window by handle, so a tick looks the window up afresh.
 */
#include "platform/ui/timers.h"

#include <glib.h>

#include "platform/core/time_scale.h"
#include "platform/ui/window_registry.h"

namespace orvyn::platform {
namespace {

struct TimerTarget {
  WindowHandle window;
  uint64_t id;
};

gboolean OnTimer(gpointer data) {
  const auto* target = static_cast<const TimerTarget*>(data);
  // Only an empty result, for a window that is gone or not this thread's, ends the timer; a
  // procedure that answers 0 keeps it.
  if (!detail::CallWindowProcedure(target->window, WM_TIMER, target->id, 0)) {
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

void StopSource(GSource* source) {
  // Destroying detaches the source from its context; the unref gives up the reference the record's
  // map held.
  g_source_destroy(source);
  g_source_unref(source);
}

}  // namespace

uint64_t SetTimer(WindowHandle window, uint64_t id, uint32_t periodMs) {
  auto record = detail::FindOwnWindowRecord(window);
  if (!record || record->destroying) {
    return 0;
  }
  // The emplace below would not replace an existing entry, so the old one goes first.
  if (auto it = record->timers.find(id); it != record->timers.end()) {
    StopSource(it->second);
    record->timers.erase(it);
  }
  const uint32_t period = periodMs == 0 ? 1 : ScaledWaitMs(periodMs);
  GSource* source = g_timeout_source_new(period);
  g_source_set_callback(source, OnTimer, new TimerTarget{window, id},
                        [](gpointer data) { delete static_cast<TimerTarget*>(data); });
  // A handler that runs a modal loop still gets its timers, as on Windows.
  g_source_set_can_recurse(source, TRUE);
  g_source_attach(source, record->queue->Context());
  record->timers.emplace(id, source);
  return id;
}

bool KillTimer(WindowHandle window, uint64_t id) {
  auto record = detail::FindOwnWindowRecord(window);
  if (!record) {
    return false;
  }
  auto it = record->timers.find(id);
  if (it == record->timers.end()) {
    return false;
  }
  StopSource(it->second);
  record->timers.erase(it);
  return true;
}

}  // namespace orvyn::platform
