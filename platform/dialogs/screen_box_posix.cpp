// A box on screen: a GTK message dialog with the style's buttons, whose response ids are the
// Windows answers themselves.
#include <gtk/gtk.h>

#include <algorithm>

#include "platform/dialogs/box_styles.h"
#include "platform/dialogs/screen_dialogs.h"
#include "platform/dialogs/screen_gtk.h"

namespace orvyn::platform::detail {
namespace {

GtkMessageType MessageTypeOf(uint32_t style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONERROR:
      return GTK_MESSAGE_ERROR;
    case MB_ICONQUESTION:
      return GTK_MESSAGE_QUESTION;
    case MB_ICONWARNING:
      return GTK_MESSAGE_WARNING;
    case MB_ICONINFORMATION:
      return GTK_MESSAGE_INFO;
    default:
      return GTK_MESSAGE_OTHER;
  }
}

const char* ButtonLabel(int answer) {
  const DialogWord word = BoxButtonWord(answer);
  switch (word) {
    case DialogWord::Ok:
      return DialogWordOnScreen(word, "_OK");
    case DialogWord::Cancel:
      return DialogWordOnScreen(word, "_Cancel");
    case DialogWord::Yes:
      return DialogWordOnScreen(word, "_Yes");
    case DialogWord::No:
      return DialogWordOnScreen(word, "_No");
    default:
      // The toolkit has no words of its own for Abort, Retry and Ignore.
      return DialogWordText(GetDialogLanguage(), word);
  }
}

}  // namespace

const char* DialogWordOnScreen(DialogWord word, const char* toolkitMessageId) {
  const DialogLanguage language = GetDialogLanguage();
  return language == DialogLanguage::System ? g_dgettext("gtk30", toolkitMessageId)
                                            : DialogWordText(language, word);
}

int BoxWidthForTitle(GtkWidget* dialog, const std::string& caption) {
  PangoLayout* layout = gtk_widget_create_pango_layout(dialog, caption.c_str());
  PangoFontDescription* font = pango_font_description_copy(
      pango_context_get_font_description(gtk_widget_get_pango_context(dialog)));
  pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  int width = 0;
  pango_layout_get_pixel_size(layout, &width, nullptr);
  g_object_unref(layout);
  return width * TITLE_FONT_SCALE_PERCENT / 100 + FRAME_BUTTONS_WIDTH;
}

int ShowBoxOnScreen(const BoxContent& box) {
  GtkWindow* parent = OwnerGtkWindow(box.owner);
  // "%s": the text is shown as it is, never read as a format or as markup.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      MessageTypeOf(box.style), GTK_BUTTONS_NONE, "%s", box.text.c_str());
  g_object_ref_sink(dialog);
  gtk_window_set_title(GTK_WINDOW(dialog), box.caption.c_str());
  // The window manager cuts a title too long for the frame rather than widening the box: a short
  // question under a long caption gets a box wide enough for the caption (within the screen).
  int widest = BoxWidthForTitle(dialog, box.caption);
  if (GdkMonitor* monitor = gdk_display_get_primary_monitor(gtk_widget_get_display(dialog))) {
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    widest = std::min(widest, area.width);
  }
  gtk_widget_set_size_request(dialog, widest, -1);
  const std::vector<int> buttons = BoxButtons(box.style);
  for (const int answer : buttons)
    gtk_dialog_add_button(GTK_DIALOG(dialog), ButtonLabel(answer), answer);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), DefaultBoxAnswer(box.style));
  const int closeAnswer = CloseBoxAnswer(box.style);
  if (closeAnswer == 0)
    gtk_window_set_deletable(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_position(GTK_WINDOW(dialog),
                          parent != nullptr ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  if ((box.style & MB_TOPMOST) != 0)
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);

  int answer = 0;
  for (;;) {
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    if (std::find(buttons.begin(), buttons.end(), response) != buttons.end()) {
      answer = response;
      break;
    }
    if (response == GTK_RESPONSE_DELETE_EVENT && closeAnswer == 0)
      continue;  // Yes/No and Abort/Retry/Ignore boxes are answered with a button only
    answer = response == GTK_RESPONSE_DELETE_EVENT ? closeAnswer : 0;
    break;
  }
  gtk_widget_destroy(dialog);
  g_object_unref(dialog);
  return answer;
}

}  // namespace orvyn::platform::detail
