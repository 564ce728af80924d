/*
 * Binds GTK widgets to their objects and turns GDK key events into the box's own key presses.
 * Attach stores the object's pointer on the widget, and FromWidget reads it back.
 */
#include "installsupport/boxwindow/my_wnd.h"

#include "platform/core/ansi_code_page.h"

namespace orvyn::installsupport::WinComponent {
namespace {

int g_nextControlId = 1500;

}  // namespace

int NextControlId() {
  int id = g_nextControlId;
  g_nextControlId += 4;
  return id;
}

MyWnd* MyWnd::FromWidget(GtkWidget* widget) {
  if (widget == nullptr)
    return nullptr;
  return static_cast<MyWnd*>(g_object_get_data(G_OBJECT(widget), MYWND_PROPERTY));
}

void MyWnd::Attach(GtkWidget* widget) {
  m_widget = widget;
  // No destroy function is given, so the widget does not own the object.
  g_object_set_data(G_OBJECT(widget), MYWND_PROPERTY, this);
}

std::string ToUtf8(std::u16string_view text) {
  std::string utf8;
  platform::Utf16ToAnsi(text, false, utf8);
  return utf8;
}

BoxKeyPress TranslateKey(const GdkEventKey& event) {
  BoxKeyPress press;
  press.shift = (event.state & GDK_SHIFT_MASK) != 0;
  switch (event.keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      press.key = BoxKey::Return;
      break;
    // Shift+Tab commonly arrives as this key value of its own, so shift is set here whatever the
    // state says.
    case GDK_KEY_ISO_Left_Tab:
      press.shift = true;
      press.key = BoxKey::Tab;
      break;
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
      press.key = BoxKey::Tab;
      break;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      press.key = BoxKey::Left;
      break;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      press.key = BoxKey::Up;
      break;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      press.key = BoxKey::Right;
      break;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      press.key = BoxKey::Down;
      break;
    default:
      // Gives 0 for a key that stands for no character, such as F1; key stays at its default.
      press.character = gdk_keyval_to_unicode(event.keyval);
      break;
  }
  return press;
}

}  // namespace orvyn::installsupport::WinComponent
