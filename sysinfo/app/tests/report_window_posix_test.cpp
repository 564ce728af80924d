/*
 * Drives the real GTK dialog by pressing its buttons and sending it events, then checks the box,
 * the clipboard and whether the dialog has ended. The tests call Create and Show but not Run, and
 * serve GTK's events themselves with Pump. They need a display and are skipped without one.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include "platform/clipboard/clipboard.h"
#include "sysinfo/app/gtk_report_dialog.h"
#include "sysinfo/app/platform_clipboard_writer.h"
#include "sysinfo/commons/ui_language.h"

namespace orvyn::sysinfo {
namespace {

// Lines end in a bare LF here: the clipboard must return exactly this text, while the box shows CR
// LF.
constexpr char kReport[] =
    "\n\n-=-=-=-=-=-=- System Information -=-=-=-=-=-=-\n\n"
    "SYSTEM_OS\tExample OS\nSYSTEM_CPU\tExample CPU\n";

void Pump() {
  // Never blocks: it stops when nothing is pending, or after 200 rounds if events keep coming.
  for (int i = 0; i < 200 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
}

std::string BoxText(GtkReportDialog& window) {
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(window.ReportBox());
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
  std::string copy = text;
  g_free(text);
  return copy;
}

// A picture of the screen for a person to look at, when the run asks for one.
void SaveScreenshot(const char* name) {
  const char* folder = std::getenv("ORVYN_SCREENSHOT_DIR");
  if (!folder)
    return;
  GdkWindow* root = gdk_get_default_root_window();
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                               gdk_window_get_height(root));
  if (shot) {
    // Errors are ignored, because the picture is no part of what the test checks.
    gdk_pixbuf_save(shot, (std::string(folder) + "/" + name).c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
  }
}

class ReportWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Unlike gtk_init, this returns false without a display instead of ending the process.
    if (!gtk_init_check(nullptr, nullptr))
      GTEST_SKIP() << "needs a display (run under Xvfb)";
    // The expected title and labels are English, whatever language the machine uses.
    SetUiLanguage(UI_LANG_ENGLISH);
  }
};

TEST_F(ReportWindowTest, TwoCopiesLeaveTheBareReportOnTheClipboardAndTwoNoticesInTheBox) {
  PlatformClipboardWriter clipboard;
  GtkReportDialog window;
  SystemInfoDialog dialog(window, clipboard, [] { return foundation::Utf8String(kReport); });
  window.Create(dialog);
  window.Show();
  Pump();
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window.Window())), "System Information");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(window.Button(IDC_COPY_TO_CLIPBOARD))),
               "Copy to Clipboard");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(window.Button(IDOK))), "OK");
  // A line of key, tab and value shows as a line ending in CR LF.
  EXPECT_NE(BoxText(window).find("SYSTEM_OS\tExample OS\r\n"), std::string::npos);

  // The click handlers run before gtk_button_clicked returns, so both copies are done before Pump.
  gtk_button_clicked(GTK_BUTTON(window.Button(IDC_COPY_TO_CLIPBOARD)));
  gtk_button_clicked(GTK_BUTTON(window.Button(IDC_COPY_TO_CLIPBOARD)));
  Pump();
  SaveScreenshot("sysinfo-after-two-copies.png");
  // The first notice is already in the box at the second copy, so this also proves that notices
  // stay out of the copied text.
  EXPECT_EQ(platform::GetClipboardText(), std::string(kReport));
  // The notice is expected in Japanese even though the interface language is English.
  const std::string notice = "\r\nクリップボードにコピーしました。\r\n";
  std::string box = BoxText(window);
  // Stops the test before the subtraction below could wrap around on a short text.
  ASSERT_GE(box.size(), 2 * notice.size());
  EXPECT_EQ(box.substr(box.size() - 2 * notice.size()), notice + notice);
  EXPECT_FALSE(window.IsEnded());

  gtk_button_clicked(GTK_BUTTON(window.Button(IDOK)));
  EXPECT_TRUE(window.IsEnded());

  // Taking the clipboard back ends its keeper, so the test leaves no process behind.
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "", 0);
  Pump();
}

TEST_F(ReportWindowTest, TheCloseBoxAndEscapeEndTheDialog) {
  PlatformClipboardWriter clipboard;
  // Each way of closing gets a new window, since m_ended is never reset.
  for (bool escape : {false, true}) {
    GtkReportDialog window;
    SystemInfoDialog dialog(window, clipboard, [] { return foundation::Utf8String(kReport); });
    window.Create(dialog);
    window.Show();
    Pump();
    if (escape) {
      // GtkDialog binds Escape to this signal; emitting it directly needs no keyboard focus.
      g_signal_emit_by_name(window.Window(), "close");
    } else {
      GdkEvent* event = gdk_event_new(GDK_DELETE);
      // gdk_event_free releases the event's window, so the event needs a reference of its own;
      // otherwise the dialog would lose one.
      event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window.Window())));
      gtk_main_do_event(event);
      gdk_event_free(event);
    }
    Pump();
    EXPECT_TRUE(window.IsEnded()) << (escape ? "escape" : "close box");
  }
}

}  // namespace
}  // namespace orvyn::sysinfo
