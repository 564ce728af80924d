/*
 * Builds the message box's GTK content and links it to the controller that decides what keys and
 * buttons do. OnCreate measures the message, has the layout computed, then places icon, buttons
 * and text at the resulting positions. Clicks and keys go to m_controller, which acts back on the
 * box through the MessageBoxButtons overrides; PostClose closes it from an idle callback, after
 * the current event.
 */
#include "installsupport/boxwindow/my_message_box.h"

#include <utility>

#include "installsupport/boxwindow/pango_text_measurer.h"

namespace orvyn::installsupport::WinComponent {

MyMessageBox::MyMessageBox(int buttonCount,
                           const std::array<std::u16string, BOX_MAX_BUTTONS>& buttonTexts,
                           int defaultIndex, int iconKind, std::u16string message)
    : m_controller(buttonCount, buttonTexts, defaultIndex),
      m_message(std::move(message)),
      m_iconKind(iconKind) {}

const char* MyMessageBox::IconName(int iconKind) {
  switch (iconKind) {
    case ICON_WARNING:
      return "dialog-warning";
    case ICON_ERROR:
      return "dialog-error";
    case ICON_INFORMATION:
      return "dialog-information";
    default:
      return nullptr;
  }
}

void MyMessageBox::OnCreate() {
  GtkWindow* window = Window();
  // The positions below are computed once for a fixed size, so a resize would leave the controls
  // where they were.
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_deletable(window, FALSE);
  GtkWidget* fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window), fixed);

  const char* iconName = IconName(m_iconKind);
  // An icon missing from the theme counts as none, so the layout reserves no room for it.
  const bool iconShown =
      iconName != nullptr && gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), iconName);

  MessageBoxLayoutInput input;
  input.message = m_message;
  input.iconShown = iconShown;
  input.buttonCount = m_controller.ButtonCount();
  input.frame = BOX_FRAME;
  input.owner = OwnerRect(OwnerWindow());
  input.workArea = WorkArea(OwnerWindow());
  input.scrollBarWidth = MyTextBox::ScrollBarWidth();
  PangoTextMeasurer measurer(GTK_WIDGET(window));
  MessageBoxLayout layout = LayOutMessageBox(measurer, input);

  if (iconShown) {
    GtkWidget* image = gtk_image_new_from_icon_name(iconName, GTK_ICON_SIZE_DND);
    gtk_image_set_pixel_size(GTK_IMAGE(image), BOX_ICON_SIZE);
    gtk_widget_set_size_request(image, BOX_ICON_SIZE, BOX_ICON_SIZE);
    gtk_fixed_put(GTK_FIXED(fixed), image, BOX_ICON_POSITION, BOX_ICON_POSITION);
  }
  for (int i = 0; i < layout.buttonCount; ++i) {
    const BoxRect& place = layout.buttons[i];
    // The index is captured by value, so each button keeps its own after the loop has moved on.
    m_buttons[i].Create(place.x, place.y, place.width, place.height, m_controller.ButtonText(i),
                        *this, GTK_FIXED(fixed), [this, i] { PressButton(i); });
  }

  // The layout's height includes the caption, which the window manager draws outside the content:
  // a layout height of 180 with a caption of 23 leaves 157.
  const int contentHeight = layout.window.height - BOX_FRAME.cyCaption;
  gtk_widget_set_size_request(fixed, layout.window.width, contentHeight);
  gtk_window_set_default_size(window, layout.window.width, contentHeight);
  gtk_window_move(window, layout.window.x, layout.window.y);

  m_textBox.Create(layout.text.x, layout.text.y, layout.text.width, layout.text.height, m_message,
                   layout.wrapped, layout.scrolls, *this, GTK_FIXED(fixed));
  // Has to follow the creation of the buttons, because FocusButton does nothing for a button
  // without a widget.
  m_controller.FocusDefault(*this);
}

bool MyMessageBox::OnKeyDown(const BoxKeyPress& press) {
  return m_controller.OnKeyDown(press, *this);
}

bool MyMessageBox::OnChildKeyDown(int controlId, const BoxKeyPress& press) {
  // Control ids are handed out at creation and are not indices, so the sender is found by
  // comparing. An id of no button leaves the key unused.
  for (int i = 0; i < m_controller.ButtonCount(); ++i) {
    if (m_buttons[i].ControlId() == controlId)
      return m_controller.OnButtonKeyDown(i, press, *this);
  }
  return false;
}

int MyMessageBox::FocusedButton() const {
  // Once the window is destroyed m_widget is null and there is no focus to ask for; -1 means that
  // no button has it.
  if (m_widget == nullptr)
    return -1;
  GtkWidget* focus = gtk_window_get_focus(Window());
  for (int i = 0; i < m_controller.ButtonCount(); ++i) {
    if (focus != nullptr && m_buttons[i].Widget() == focus)
      return i;
  }
  return -1;
}

bool MyMessageBox::IsButtonEnabled(int index) const {
  GtkWidget* button = m_buttons[index].Widget();
  // This also takes the parents into account, so a button in an insensitive window counts as
  // disabled.
  return button != nullptr && gtk_widget_is_sensitive(button);
}

void MyMessageBox::FocusButton(int index) {
  if (GtkWidget* button = m_buttons[index].Widget())
    gtk_widget_grab_focus(button);
}

}  // namespace orvyn::installsupport::WinComponent
