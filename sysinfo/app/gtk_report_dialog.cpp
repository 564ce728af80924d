/*
 * Joins the GTK widgets to a SystemInfoDialog in both directions: signals become OnCommand and
 * OnClose calls, and the logic reads and changes the window through the ReportDialogView
 * overrides. Create must come first, since the other methods use the widgets it builds. Run then
 * serves GTK events until EndDialog sets m_ended and hides the window. The widgets live on until
 * the destructor, so their texts can still be read after the dialog has ended.
 */
#include "sysinfo/app/gtk_report_dialog.h"

#include <gtk/gtk.h>

#include "foundation/text/utf8_string.h"
#include "sysinfo/app/tool_icon.h"

namespace orvyn::sysinfo {
namespace {

using foundation::Utf8String;

// The dialog's layout in dialog units of its 8-point font, turned into pixels.
constexpr double kPixelsPerUnitX = 1.5;
constexpr double kPixelsPerUnitY = 1.625;
constexpr int kDialogWidthUnits = 585;
constexpr int kDialogHeightUnits = 385;
constexpr int kReportMarginUnits = 19;
constexpr int kSmallIconSize = 16;
constexpr int kLargeIconSize = 48;

// The cast drops the fraction: 585 units are 877.5, so 877 pixels.
int PixelsX(int units) {
  return static_cast<int>(units * kPixelsPerUnitX);
}
int PixelsY(int units) {
  return static_cast<int>(units * kPixelsPerUnitY);
}

std::string ToUtf8(const std::u16string& text) {
  Utf8String utf8(text);
  return std::string(utf8.CStr(), utf8.ByteLength());
}

std::u16string ToUtf16(const char* text) {
  std::u16string wide;
  Utf8String(text).ToWideString(wide);
  return wide;
}

// The buttons are added with their control ids as response ids, so the response passes on as the
// command without a mapping.
void OnResponse(GtkDialog*, gint response, gpointer data) {
  static_cast<SystemInfoDialog*>(data)->OnCommand(response);
}

// The close box and Escape: the logic decides, and the window stays until it is destroyed here.
gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<SystemInfoDialog*>(data)->OnClose();
  // TRUE stops GTK's default handling, which would destroy the window. Escape comes this way too,
  // because GtkDialog answers its "close" signal with a delete event.
  return TRUE;
}

// The data is the address of m_dialog. Clearing it keeps EndDialog and the destructor from
// touching a widget that GTK has already destroyed.
void OnDestroy(GtkWidget*, gpointer data) {
  *static_cast<GtkWidget**>(data) = nullptr;
}

}  // namespace

GtkReportDialog::GtkReportDialog() = default;

GtkReportDialog::~GtkReportDialog() {
  // GTK holds its own reference to a top-level window, so it goes away only when destroyed
  // explicitly. OnDestroy runs within this call and clears m_dialog.
  if (m_dialog)
    gtk_widget_destroy(m_dialog);
}

// Keeps only a pointer to the logic, which must live as long as signals can arrive. Widgets and
// signal handlers are set up before OnInitDialog, so the logic finds a complete view to fill.
void GtkReportDialog::Create(SystemInfoDialog& logic) {
  m_logic = &logic;
  m_dialog = gtk_dialog_new();
  GtkWindow* window = GTK_WINDOW(m_dialog);
  gtk_window_set_modal(window, TRUE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_default_size(window, PixelsX(kDialogWidthUnits), PixelsY(kDialogHeightUnits));
  GList* icons = nullptr;
  icons = g_list_append(icons, DrawToolIcon(kSmallIconSize));
  icons = g_list_append(icons, DrawToolIcon(kLargeIconSize));
  gtk_window_set_icon_list(window, icons);
  // The window holds its own references to the icons, so the list and the references from
  // DrawToolIcon are released here.
  g_list_free_full(icons, g_object_unref);

  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_ALWAYS);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
  // 820 by 523 pixels, from 820.5 and 523.25.
  gtk_widget_set_size_request(scroller, PixelsX(547), PixelsY(322));
  m_textView = GTK_TEXT_VIEW(gtk_text_view_new());
  gtk_text_view_set_editable(m_textView, FALSE);
  gtk_text_view_set_cursor_visible(m_textView, TRUE);
  // Long lines keep their shape and scroll sideways instead of wrapping, which suits the tabbed
  // report.
  gtk_text_view_set_wrap_mode(m_textView, GTK_WRAP_NONE);
  gtk_text_view_set_monospace(m_textView, TRUE);
  gtk_container_add(GTK_CONTAINER(scroller), GTK_WIDGET(m_textView));
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(m_dialog));
  gtk_container_set_border_width(GTK_CONTAINER(content), PixelsX(kReportMarginUnits) / 2);
  gtk_box_pack_start(GTK_BOX(content), scroller, TRUE, TRUE, 0);

  // The labels start empty and are filled through SetItemText by control id.
  m_copyButton = gtk_dialog_add_button(GTK_DIALOG(m_dialog), "", IDC_COPY_TO_CLIPBOARD);
  m_okButton = gtk_dialog_add_button(GTK_DIALOG(m_dialog), "", IDOK);
  gtk_dialog_set_default_response(GTK_DIALOG(m_dialog), IDOK);
  g_signal_connect(m_dialog, "response", G_CALLBACK(OnResponse), m_logic);
  g_signal_connect(m_dialog, "delete-event", G_CALLBACK(OnDeleteEvent), m_logic);
  g_signal_connect(m_dialog, "destroy", G_CALLBACK(OnDestroy), &m_dialog);

  // The report is complete before the dialog appears.
  m_logic->OnInitDialog();
}

void GtkReportDialog::Show() {
  gtk_widget_show_all(m_dialog);
  // Focus goes to OK rather than the text box, so the keyboard can close the dialog at once.
  gtk_widget_grab_focus(m_okButton);
}

int32_t GtkReportDialog::Run() {
  Show();
  // Each iteration blocks until there is an event to serve, so waiting costs no processor time.
  // The flag is checked again after each one, because EndDialog may be called from within a
  // handler.
  while (!m_ended)
    gtk_main_iteration();
  return m_result;
}

GtkWidget* GtkReportDialog::Button(int32_t controlId) const {
  if (controlId == IDC_COPY_TO_CLIPBOARD)
    return m_copyButton;
  if (controlId == IDOK)
    return m_okButton;
  // The report box is no button, so its id gives null here as well; the text methods handle it
  // before asking.
  return nullptr;
}

void GtkReportDialog::SetCaption(const std::u16string& text) {
  gtk_window_set_title(GTK_WINDOW(m_dialog), ToUtf8(text).c_str());
}

void GtkReportDialog::SetItemText(int32_t controlId, const std::u16string& text) {
  std::string utf8 = ToUtf8(text);
  if (controlId == IDC_REPORT_EDIT) {
    // The explicit length saves GTK from measuring the text up to a terminating zero.
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(m_textView), utf8.data(),
                             static_cast<gint>(utf8.size()));
  } else if (GtkWidget* button = Button(controlId)) {
    gtk_button_set_label(GTK_BUTTON(button), utf8.c_str());
  }
}

std::u16string GtkReportDialog::GetItemText(int32_t controlId) {
  if (controlId == IDC_REPORT_EDIT) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(m_textView);
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    // The buffer returns a newly allocated string, which must be converted before it is freed.
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
    std::u16string wide = ToUtf16(text);
    g_free(text);
    return wide;
  }
  if (GtkWidget* button = Button(controlId))
    return ToUtf16(gtk_button_get_label(GTK_BUTTON(button)));
  return std::u16string();
}

void GtkReportDialog::ShowEndOfText(int32_t controlId) {
  if (controlId != IDC_REPORT_EDIT)
    return;
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(m_textView);
  GtkTextIter end;
  gtk_text_buffer_get_end_iter(buffer, &end);
  gtk_text_buffer_place_cursor(buffer, &end);
  // Scrolling to the cursor's mark, not to an iterator, lets GTK wait until new lines have been
  // laid out; right after an insertion their heights are not yet known.
  gtk_text_view_scroll_to_mark(m_textView, gtk_text_buffer_get_insert(buffer), 0.0, FALSE, 0, 0);
}

// Hides the window without destroying it, since this may run inside a signal handler of one of its
// own widgets.
void GtkReportDialog::EndDialog(int32_t result) {
  m_result = result;
  m_ended = true;
  if (m_dialog)
    gtk_widget_hide(m_dialog);
}

}  // namespace orvyn::sysinfo
