/*
 * Builds the backup dialog from GTK widgets inside a platform window and carries commands between
 * them and the dialog's logic. A click or Escape is sent to the window as WM_COMMAND, and the
 * window's procedure finds the dialog object through the window's user data and calls the logic's
 * OnCommand. The logic answers through the setters, which look controls up by id, and through
 * EndDialog, which raises the flag that Run waits on. Create has to succeed before Show or Run,
 * because they need the widgets that Layout makes.
 */
#include "configbackup/app/gtk_backup_dialog.h"

#include <gtk/gtk.h>

#include "platform/core/ansi_code_page.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/native_window.h"
#include "platform/ui/send_message.h"
#include "platform/ui/window.h"

namespace orvyn::configbackup {
namespace {

constexpr char kWindowClass[] = "OrvynConfigBackupDialog";
constexpr int kWidth = 600;
constexpr int kMargin = 12;
constexpr int kSpacing = 8;
constexpr int kActionButtonWidth = 150;
constexpr int kCloseButtonWidth = 110;
constexpr int kLabelWidthChars = 70;

std::string LabelText(const std::u16string& text) {
  std::string utf8;
  platform::Utf16ToAnsi(text, false, utf8);
  return utf8;
}

// One handler serves all the buttons: the id comes from the button's own data and the window from
// its toplevel widget. The send is synchronous, so the command has run when the handler returns.
void OnClicked(GtkButton* button, gpointer) {
  const auto id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "control-id"));
  const platform::WindowHandle window =
      platform::WindowFromGtkWidget(gtk_widget_get_toplevel(GTK_WIDGET(button)));
  platform::SendMessage(window, platform::WM_COMMAND, static_cast<platform::WParam>(id), 0);
}

// Escape is the dialog's Cancel.
gboolean OnKey(GtkWidget* widget, GdkEventKey* event, gpointer) {
  // FALSE passes every other key on to GTK, which needs it for moving the focus and pressing
  // buttons.
  if (event->keyval != GDK_KEY_Escape)
    return FALSE;
  platform::SendMessage(platform::WindowFromGtkWidget(widget), platform::WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

GtkWidget* WrappingLabel() {
  GtkWidget* label = gtk_label_new("");
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  // Narrower than the window, so the window's width decides where the lines break.
  gtk_label_set_max_width_chars(GTK_LABEL(label), kLabelWidthChars);
  return label;
}

// The width is a minimum, so a longer translated text can still widen the button; -1 leaves the
// height to GTK.
GtkWidget* CentredButton(GtkWidget* box, GtkWidget* button, int width) {
  gtk_widget_set_size_request(button, width, -1);
  gtk_widget_set_halign(button, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
  return button;
}

}  // namespace

// The handle is null when Create was never called or failed, and then there is nothing to destroy.
GtkBackupDialog::~GtkBackupDialog() {
  if (m_window != platform::NULL_WINDOW)
    platform::DestroyWindow(m_window);
}

// The logic is kept by pointer and must live as long as commands can arrive. OnInitDialog comes
// after Layout because setting the text of a control that does not exist yet is silently ignored.
bool GtkBackupDialog::Create(BackupDialog& logic) {
  m_logic = &logic;
  if (!platform::InitializeUi())
    return false;
  platform::RegisterWindowClass(platform::WindowClass{
      kWindowClass,
      [](platform::WindowHandle window, uint32_t message, platform::WParam wParam,
         platform::LParam lParam) -> platform::LResult {
        // Null for messages that arrive while CreateWindow is still running, since the user data
        // is set only afterwards. Those get the default handling.
        auto* self = reinterpret_cast<GtkBackupDialog*>(platform::GetWindowUserData(window));
        if (self != nullptr && (message == platform::WM_COMMAND || message == platform::WM_CLOSE))
          return self->Procedure(message, wParam);
        return platform::DefWindowProc(window, message, wParam, lParam);
      },
      platform::NO_BACKGROUND});
  platform::WindowCreation creation;
  creation.className = kWindowClass;
  creation.style = platform::WS_CAPTION | platform::WS_SYSMENU;
  creation.width = kWidth;
  // Only a start value: Show sets the real height once the texts are known.
  creation.height = 1;
  m_window = platform::CreateWindow(creation);
  if (m_window == platform::NULL_WINDOW)
    return false;
  platform::SetWindowUserData(m_window, reinterpret_cast<intptr_t>(this));
  Layout();
  m_logic->OnInitDialog();
  return true;
}

void GtkBackupDialog::Layout() {
  GtkWidget* fixed = platform::GetGtkWidget(m_window);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, kSpacing);
  m_box = box;
  gtk_container_set_border_width(GTK_CONTAINER(box), kMargin);
  gtk_widget_set_size_request(box, kWidth, -1);
  auto add = [&](int32_t id, GtkWidget* widget) {
    gtk_box_pack_start(GTK_BOX(box), widget, FALSE, FALSE, 0);
    m_controls[id] = widget;
  };
  auto button = [&](int32_t id, GtkWidget* widget, int width) {
    // The id must be on the widget before a click can arrive, as OnClicked reads it from there.
    g_object_set_data(G_OBJECT(widget), "control-id", GINT_TO_POINTER(id));
    g_signal_connect(widget, "clicked", G_CALLBACK(OnClicked), nullptr);
    m_controls[id] = CentredButton(box, widget, width);
  };
  auto separator = [&] {
    gtk_box_pack_start(GTK_BOX(box), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE,
                       kSpacing / 2);
  };
  add(IDC_INFO_TOP, WrappingLabel());
  separator();
  add(IDC_INFO_BACKUP, WrappingLabel());
  button(IDC_BACKUP, gtk_button_new_with_label(""), kActionButtonWidth);
  separator();
  add(IDC_INFO_RESTORE, WrappingLabel());
  GtkWidget* check = gtk_check_button_new_with_label("");
  // A check button's text is a label child with wrapping off, so wrapping is turned on at the
  // child.
  gtk_label_set_line_wrap(GTK_LABEL(gtk_bin_get_child(GTK_BIN(check))), TRUE);
  // No signal is connected here: the logic asks for the state through IsChecked.
  add(IDC_NO_OVERWRITE_OLDER, check);
  button(IDC_RESTORE, gtk_button_new_with_label(""), kActionButtonWidth);
  separator();
  button(IDCANCEL, gtk_button_new_with_label(""), kCloseButtonWidth);
  gtk_fixed_put(GTK_FIXED(fixed), box, 0, 0);
  // This shows the contents but not the window. GTK reports no height for a hidden widget, so
  // Show's measurement depends on it.
  gtk_widget_show_all(box);
  // Connected to the window and not to a control, so Escape works wherever the focus is.
  g_signal_connect(platform::GetGtkWindow(m_window), "key-press-event", G_CALLBACK(OnKey), nullptr);
}

void GtkBackupDialog::Show() {
  // The window takes the height its texts need in the UI language, centred on the screen.
  int height = 0;
  gtk_widget_get_preferred_height(m_box, nullptr, &height);
  // On a 1920 by 1080 screen, a dialog 500 high goes to x = (1920 - 600) / 2 = 660 and y = (1080 -
  // 500) / 2 = 290.
  platform::MoveWindow(m_window, (platform::GetScreenWidth() - kWidth) / 2,
                       (platform::GetScreenHeight() - height) / 2, kWidth, height);
  platform::ShowWindow(m_window, platform::SW_SHOW);
  gtk_widget_grab_focus(m_controls[IDC_BACKUP]);
}

int32_t GtkBackupDialog::Run() {
  Show();
  // Everything is served during the wait, so clicks, keys and drawing go on until EndDialog sets
  // m_ended.
  platform::WaitWhileServing([this] { return m_ended; }, platform::kWaitForever,
                             platform::ServeDuringWait::kEverything);
  return m_result;
}

GtkWidget* GtkBackupDialog::Control(int32_t controlId) const {
  // Looked up with find, because operator[] would add a null entry for an unknown id.
  auto found = m_controls.find(controlId);
  return found != m_controls.end() ? found->second : nullptr;
}

platform::LResult GtkBackupDialog::Procedure(uint32_t message, platform::WParam wParam) {
  // The close box is the dialog's Cancel.
  if (message == platform::WM_CLOSE)
    m_logic->OnCommand(IDCANCEL);
  else
    m_logic->OnCommand(static_cast<int32_t>(wParam));
  // A close ends here without the default handling, so the logic alone decides whether the dialog
  // ends.
  return 0;
}

void GtkBackupDialog::SetCaption(const std::u16string& text) {
  platform::SetWindowText(m_window, LabelText(text));
}

void GtkBackupDialog::SetItemText(int32_t controlId, const std::u16string& text) {
  GtkWidget* control = Control(controlId);
  if (control == nullptr)
    return;
  const std::string utf8 = LabelText(text);
  // The check box keeps its own wrapping label; a new label would not wrap.
  if (GTK_IS_CHECK_BUTTON(control))
    control = gtk_bin_get_child(GTK_BIN(control));
  // A check box arrives here as its child label; a plain button takes the other branch and sets
  // its own text.
  if (GTK_IS_LABEL(control))
    gtk_label_set_text(GTK_LABEL(control), utf8.c_str());
  else if (GTK_IS_BUTTON(control))
    gtk_button_set_label(GTK_BUTTON(control), utf8.c_str());
}

void GtkBackupDialog::SetChecked(int32_t controlId, bool checked) {
  if (GtkWidget* control = Control(controlId); control && GTK_IS_TOGGLE_BUTTON(control))
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(control), checked);
}

// An unknown id, or a control that cannot be checked, reads as not checked.
bool GtkBackupDialog::IsChecked(int32_t controlId) {
  GtkWidget* control = Control(controlId);
  return control && GTK_IS_TOGGLE_BUTTON(control) &&
         gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(control));
}

// The window is only hidden here. Its handle stays valid for the logic that is still running, and
// the destructor destroys it.
void GtkBackupDialog::EndDialog(int32_t result) {
  m_result = result;
  m_ended = true;
  platform::ShowWindow(m_window, platform::SW_HIDE);
}

}  // namespace orvyn::configbackup
