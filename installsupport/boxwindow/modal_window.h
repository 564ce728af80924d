#pragma once
// A top-level window run modally over its owner on the calling thread: the owner is disabled while
// it shows, and the call returns once the window is gone.
#include <gtk/gtk.h>

#include <string_view>

#include "installsupport/boxwindow/my_wnd.h"
#include "installsupport/wincomponent/message_box_layout.h"

namespace orvyn::installsupport::WinComponent {

class ModalWindow : public MyWnd {
 public:
  ~ModalWindow() override;

  // owner may be null; the display must be open (OpenBoxDisplay).
  void RunModal(GtkWindow* owner, std::u16string_view title);

 protected:
  // Builds the content once the window exists, before it shows.
  virtual void OnCreate() {}
  // Closes the window once the event being handled is done.
  void CloseLater();

  GtkWindow* Window() const { return GTK_WINDOW(m_widget); }
  GtkWindow* OwnerWindow() const { return m_ownerWindow; }

  // The owner's frame in screen coordinates; without an owner, the screen's work area.
  static BoxRect OwnerRect(GtkWindow* owner);
  // The work area of the screen the owner is on (the first screen without an owner).
  static BoxRect WorkArea(GtkWindow* owner);

 private:
  static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer self);
  static void OnDestroy(GtkWidget* widget, gpointer self);
  static gboolean CloseFromIdle(gpointer self);

  GtkWindow* m_ownerWindow = nullptr;
  GMainLoop* m_loop = nullptr;
  guint m_closeSource = 0;
};

}  // namespace orvyn::installsupport::WinComponent
