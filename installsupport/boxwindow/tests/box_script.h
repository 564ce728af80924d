#pragma once
// Plays a player's part against a box shown modally: once the box is on screen, each step runs on
// the box's own loop, one after another; a watchdog closes the box should a step never end it.
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "testsupport/key_event_posix.h"

namespace orvyn::installsupport::WinComponent {

class BoxScript {
 public:
  using Step = std::function<void(GtkWindow* box)>;

  BoxScript(std::string title, std::vector<Step> steps)
      : m_title(std::move(title)), m_steps(std::move(steps)) {
    m_tick = g_timeout_add(40, &BoxScript::OnTick, this);
    m_watchdog = g_timeout_add_seconds(10, &BoxScript::OnWatchdog, this);
  }
  ~BoxScript() {
    if (m_tick != 0)
      g_source_remove(m_tick);
    if (m_watchdog != 0)
      g_source_remove(m_watchdog);
  }
  BoxScript(const BoxScript&) = delete;
  BoxScript& operator=(const BoxScript&) = delete;

  bool Finished() const { return m_next == m_steps.size(); }

  static GtkWindow* FindBox(const std::string& title) {
    GtkWindow* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
      GtkWindow* window = GTK_WINDOW(item->data);
      const char* windowTitle = gtk_window_get_title(window);
      if (windowTitle != nullptr && title == windowTitle &&
          gtk_widget_get_mapped(GTK_WIDGET(window)))
        found = window;
    }
    g_list_free(windows);
    return found;
  }

  static void SendKey(GtkWindow* window, guint keyval, guint state = 0) {
    GdkEvent* event =
        testsupport::NewKeyPress(gtk_widget_get_window(GTK_WIDGET(window)), keyval, state);
    gtk_main_do_event(event);
    gdk_event_free(event);
  }

  // The widget of the box's message.
  static GtkWidget* TextArea(GtkWindow* box) {
    const std::vector<GtkWidget*> areas = Descendants(GTK_WIDGET(box), GTK_TYPE_DRAWING_AREA);
    return areas.empty() ? nullptr : areas.back();
  }

  // The buttons of the box, in the order they were placed.
  static std::vector<GtkWidget*> Buttons(GtkWindow* box) {
    return Descendants(GTK_WIDGET(box), GTK_TYPE_BUTTON);
  }

  // The widgets of a type within a widget, however deep, in the order they were placed.
  static std::vector<GtkWidget*> Descendants(GtkWidget* widget, GType type) {
    std::vector<GtkWidget*> found;
    if (!GTK_IS_CONTAINER(widget))
      return found;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* item = children; item != nullptr; item = item->next) {
      GtkWidget* child = GTK_WIDGET(item->data);
      if (G_TYPE_CHECK_INSTANCE_TYPE(child, type))
        found.push_back(child);
      for (GtkWidget* deeper : Descendants(child, type))
        found.push_back(deeper);
    }
    g_list_free(children);
    return found;
  }

 private:
  static gboolean OnTick(gpointer self) {
    auto* script = static_cast<BoxScript*>(self);
    GtkWindow* box = FindBox(script->m_title);
    if (box == nullptr || script->Finished())
      return G_SOURCE_CONTINUE;
    script->m_steps[script->m_next++](box);
    return G_SOURCE_CONTINUE;
  }
  static gboolean OnWatchdog(gpointer self) {
    auto* script = static_cast<BoxScript*>(self);
    script->m_watchdog = 0;
    if (GtkWindow* box = FindBox(script->m_title))
      gtk_widget_destroy(GTK_WIDGET(box));
    return G_SOURCE_REMOVE;
  }

  std::string m_title;
  std::vector<Step> m_steps;
  size_t m_next = 0;
  guint m_tick = 0;
  guint m_watchdog = 0;
};

}  // namespace orvyn::installsupport::WinComponent
