#pragma once
// The base of the box's windows and controls: the native widget, the object whose window holds it,
// its control id, and the keys it is given. The widget carries its object under "MYWND_CLASS".
#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "installsupport/wincomponent/message_box_controller.h"

namespace orvyn::installsupport::WinComponent {

inline constexpr const char* MYWND_PROPERTY = "MYWND_CLASS";

// Ids of the controls made with a parent: 1,500 for the first in the process, then 4 more each.
int NextControlId();

class MyWnd {
 public:
  virtual ~MyWnd() = default;
  MyWnd() = default;
  MyWnd(const MyWnd&) = delete;
  MyWnd& operator=(const MyWnd&) = delete;

  // A key while this window has the focus; true when it was used.
  virtual bool OnKeyDown(const BoxKeyPress&) { return false; }
  // A key that a child control passes up with its id.
  virtual bool OnChildKeyDown(int /*controlId*/, const BoxKeyPress&) { return false; }

  GtkWidget* Widget() const { return m_widget; }
  MyWnd* Owner() const { return m_owner; }
  int ControlId() const { return m_controlId; }

  // The object bound to a widget, or null.
  static MyWnd* FromWidget(GtkWidget* widget);

 protected:
  void Attach(GtkWidget* widget);

  GtkWidget* m_widget = nullptr;
  MyWnd* m_owner = nullptr;
  int m_controlId = 0;
};

std::string ToUtf8(std::u16string_view text);

// What a key press means to the box: GDK's key names turned into the keys it handles.
BoxKeyPress TranslateKey(const GdkEventKey& event);

}  // namespace orvyn::installsupport::WinComponent
