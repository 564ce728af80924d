// The dialog as GTK draws it, its buttons clicked and its events handled on this thread.
#include <gtk/gtk.h>

#include <cstdlib>

#include "configbackup/app/gtk_backup_dialog.h"
#include "configbackup/app/tests/screen_dialog.h"
#include "platform/ui/native_window.h"
#include "platform/ui/send_message.h"
#include "testsupport/key_event_posix.h"
#include "testsupport/screen_picture.h"

namespace orvyn::configbackup::testing {
namespace {

// Backs ScreenDialog with GTK: State pairs the window with the dialog's logic, and the methods
// work through that window and its widgets. Create comes first, since it joins the two; Show and
// Click then pump the event queue so that layout and follow-up events are dealt with before a test
// looks. For the Escape run nothing may be pumped between PressEscapeOnceRunning and RunLoop,
// because the key waits as an idle callback that an earlier free turn would fire.
void Pump() {
  for (int i = 0; i < 500 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
}

// The key goes in among the display's events once the loop has shown the dialog, with the focus
// in the control, as a player's key press would.
gboolean PressEscape(gpointer data) {
  // The control is borrowed, so it must still exist when the callback runs.
  GtkWidget* control = static_cast<GtkWidget*>(data);
  gtk_widget_grab_focus(control);
  GdkEvent* event = testsupport::NewKeyPress(
      gtk_widget_get_window(gtk_widget_get_toplevel(control)), GDK_KEY_Escape);
  // The queue takes a copy, so this event is still ours to free.
  gdk_event_put(event);
  gdk_event_free(event);
  // Runs once; a callback left installed would press Escape again on later idle turns.
  return G_SOURCE_REMOVE;
}

// GTK answers null for a text never set.
std::string TextOrEmpty(const char* text) {
  return text != nullptr ? text : "";
}

}  // namespace

// The logic is built on the window, so the window is declared first and destroyed last.
struct ScreenDialog::State {
  explicit State(BackupActions& actions) : dialog(window, actions) {}

  GtkBackupDialog window;
  BackupDialog dialog;
};

ScreenDialog::ScreenDialog(BackupActions& actions) : m_state(std::make_unique<State>(actions)) {}

// Defaulted here rather than in the header, because unique_ptr needs the complete State to delete
// it.
ScreenDialog::~ScreenDialog() = default;

std::optional<std::string> ScreenDialog::Unavailable() {
  if (!platform::InitializeUi())
    return "needs a display (run under Xvfb)";
  return std::nullopt;
}

bool ScreenDialog::Create() {
  return m_state->window.Create(m_state->dialog);
}

void ScreenDialog::Show() {
  m_state->window.Show();
  Pump();
}

std::string ScreenDialog::Title() const {
  return TextOrEmpty(gtk_window_get_title(platform::GetGtkWindow(m_state->window.Window())));
}

std::string ScreenDialog::ControlText(int32_t controlId) const {
  GtkWidget* widget = m_state->window.Control(controlId);
  if (widget == nullptr)
    return {};
  // Tested before the plain button, which a check button also is; the child label holds its text.
  if (GTK_IS_CHECK_BUTTON(widget))
    widget = gtk_bin_get_child(GTK_BIN(widget));
  if (GTK_IS_LABEL(widget))
    return TextOrEmpty(gtk_label_get_text(GTK_LABEL(widget)));
  return TextOrEmpty(gtk_button_get_label(GTK_BUTTON(widget)));
}

std::optional<platform::Rect> ScreenDialog::ShownControlFrame(int32_t controlId) const {
  GtkWidget* control = m_state->window.Control(controlId);
  // Drawable means visible and mapped, so a control in a window not yet shown gives no frame.
  if (control == nullptr || !gtk_widget_is_drawable(control))
    return std::nullopt;
  GtkWidget* content = GTK_WIDGET(platform::GetGtkWindow(m_state->window.Window()));
  int x = 0, y = 0;
  if (!gtk_widget_translate_coordinates(control, content, 0, 0, &x, &y))
    return std::nullopt;
  // Turns position and size into edges: a 100 by 30 control at (12, 200) gives {12, 200, 112,
  // 230}.
  return platform::Rect{x, y, x + gtk_widget_get_allocated_width(control),
                        y + gtk_widget_get_allocated_height(control)};
}

platform::Rect ScreenDialog::ContentFrame() const {
  GtkWidget* content = GTK_WIDGET(platform::GetGtkWindow(m_state->window.Window()));
  return platform::Rect{0, 0, gtk_widget_get_allocated_width(content),
                        gtk_widget_get_allocated_height(content)};
}

bool ScreenDialog::IsChecked(int32_t controlId) {
  return m_state->window.IsChecked(controlId);
}

bool ScreenDialog::IsShown() const {
  // Reads the window's own visible flag, which does not tell whether the server has mapped it yet.
  return gtk_widget_get_visible(GTK_WIDGET(platform::GetGtkWindow(m_state->window.Window())));
}

void ScreenDialog::Click(int32_t controlId) {
  // Handlers run inside this call; Pump then handles what they queued.
  gtk_button_clicked(GTK_BUTTON(m_state->window.Control(controlId)));
  Pump();
}

void ScreenDialog::PressCloseBox() {
  platform::SendMessage(m_state->window.Window(), platform::WM_CLOSE, 0, 0);
  Pump();
}

void ScreenDialog::PressEscapeOnceRunning(int32_t controlId) {
  g_idle_add(PressEscape, m_state->window.Control(controlId));
}

int32_t ScreenDialog::RunLoop() {
  return m_state->window.Run();
}

bool ScreenDialog::IsEnded() const {
  return m_state->window.IsEnded();
}

int32_t ScreenDialog::Result() const {
  return m_state->window.Result();
}

OwnerWindow ScreenDialog::Window() {
  return m_state->window.Window();
}

void ScreenDialog::SaveScreenshot(const std::string& name) {
  if (std::getenv("ORVYN_SCREENSHOT_DIR") == nullptr)
    return;
  // The server maps and draws the window after a few round trips.
  const gint64 until = g_get_monotonic_time() + 300000;
  // Spends the full 0.3 s, since an empty queue does not tell whether the server is done.
  while (g_get_monotonic_time() < until) {
    Pump();
    g_usleep(10000);
  }
  testsupport::SaveScreen(name);
}

}  // namespace orvyn::configbackup::testing
