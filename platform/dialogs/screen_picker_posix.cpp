// A picker on screen: a GTK file chooser. The default extension is added before the chosen file
// is tested, so the question before replacing a file (and the test that an opened file exists)
// is about the file that will really be used.
#include <gtk/gtk.h>
#include <sys/stat.h>

#include "platform/dialogs/file_picker.h"
#include "platform/dialogs/screen_dialogs.h"
#include "platform/dialogs/screen_gtk.h"

namespace orvyn::platform::detail {
namespace {

// True only for a regular file, so a folder fails the test. A link is followed to its target, and
// a path that cannot be read counts as no file.
bool IsFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Wider than IsFile: a folder or a device of that name counts too. A link whose target is gone
// counts as absent, since stat follows links.
bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// The part after the last slash, as in "b.fea" for "/tmp/b.fea". A path without a slash comes back
// whole.
std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A question (Yes and No) or a notice (OK) over the chooser; true for "yes".
bool AskOver(GtkWidget* chooser, GtkMessageType type, bool question, const std::string& text) {
  // The text goes in as an argument of "%s", so a percent sign in a file name is shown and not
  // read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(chooser), GTK_DIALOG_MODAL, type,
                                             GTK_BUTTONS_NONE, "%s", text.c_str());
  if (question) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), DialogWordOnScreen(DialogWord::Yes, "_Yes"),
                          GTK_RESPONSE_YES);
    gtk_dialog_add_button(GTK_DIALOG(dialog), DialogWordOnScreen(DialogWord::No, "_No"),
                          GTK_RESPONSE_NO);
  } else {
    gtk_dialog_add_button(GTK_DIALOG(dialog), DialogWordOnScreen(DialogWord::Ok, "_OK"),
                          GTK_RESPONSE_OK);
  }
  // Closing the message without a button gives another response than Yes, so it counts as "no".
  const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return response == GTK_RESPONSE_YES;
}

// The question before a file of that name is replaced.
std::string ReplaceQuestion(const std::string& name) {
  const DialogLanguage language = GetDialogLanguage();
  if (language != DialogLanguage::System)
    return ReplaceFileQuestion(language, name);
  // The message id must match the toolkit's own text exactly, double space included, or the
  // catalogue lookup finds nothing and the English text is shown.
  gchar* question = g_strdup_printf(
      g_dgettext("gtk30", "A file named “%s” already exists.  Do you want to replace it?"),
      name.c_str());
  std::string text = question;
  g_free(question);
  return text;
}

void AddFilters(GtkFileChooser* chooser, const std::vector<FileNameFilter>& filters) {
  for (const FileNameFilter& filter : filters) {
    GtkFileFilter* gtkFilter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtkFilter, filter.description.c_str());
    // Splits at semicolons. "*.fea;*.txt" (11 characters) gives 0 to 5, then 6 to 11, and start
    // becomes 12, which ends the loop. An empty piece, as after a trailing semicolon, is skipped.
    size_t start = 0;
    while (start <= filter.patterns.size()) {
      size_t end = filter.patterns.find(';', start);
      if (end == std::string::npos)
        end = filter.patterns.size();
      const std::string pattern = filter.patterns.substr(start, end - start);
      if (!pattern.empty())
        gtk_file_filter_add_pattern(gtkFilter, pattern.c_str());
      start = end + 1;
    }
    // The chooser takes over the new filter's floating reference, so nothing is released here.
    gtk_file_chooser_add_filter(chooser, gtkFilter);
  }
}

}  // namespace

std::optional<std::string> ShowFilePickerOnScreen(const FilePickerRequest& request) {
  const bool save = request.kind == FilePickerKind::Save;
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      request.title.c_str(), OwnerGtkWindow(request.owner),
      save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
      DialogWordOnScreen(DialogWord::Cancel, "_Cancel"), GTK_RESPONSE_CANCEL,
      save ? DialogWordOnScreen(DialogWord::Save, "_Save")
           : DialogWordOnScreen(DialogWord::Open, "_Open"),
      GTK_RESPONSE_ACCEPT, nullptr);
  // This extra reference keeps the object valid through gtk_widget_destroy; the unref at the end
  // gives it back.
  g_object_ref_sink(dialog);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // GTK's own question would test the name as typed. With "backup" typed and the extension "fea",
  // it would look for "backup" while the path returned is "backup.fea".
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  AddFilters(chooser, request.filters);
  if (!request.initialFolder.empty())
    gtk_file_chooser_set_current_folder(chooser, request.initialFolder.c_str());
  if (!request.presetName.empty()) {
    // A save may propose a name that does not exist yet. An open preselects the preset only when
    // it is a file in the initial folder; without that folder the preset is ignored.
    if (save) {
      gtk_file_chooser_set_current_name(chooser, request.presetName.c_str());
    } else if (!request.initialFolder.empty() &&
               IsFile(request.initialFolder + "/" + request.presetName)) {
      gtk_file_chooser_set_filename(chooser,
                                    (request.initialFolder + "/" + request.presetName).c_str());
    }
  }

  std::optional<std::string> chosen;
  // Each "continue" runs the same dialog again, so the user can correct the choice there. A
  // response other than accept ends the loop with chosen still empty, which the caller sees as a
  // cancelled picker.
  while (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    gchar* name = gtk_file_chooser_get_filename(chooser);
    if (name == nullptr)
      continue;
    const std::string path = WithDefaultExtension(name, request.defaultExtension);
    g_free(name);
    if (!save && request.fileMustExist && !IsFile(path)) {
      AskOver(dialog, GTK_MESSAGE_WARNING, false,
              BaseName(path) + "\n" +
                  DialogWordOnScreen(DialogWord::FileMissing, "The file does not exist."));
      continue;
    }
    // The question is asked only when something of that name exists. "No", or closing the
    // question, leads back to the chooser.
    if (save && request.confirmOverwrite && Exists(path) &&
        !AskOver(dialog, GTK_MESSAGE_QUESTION, true, ReplaceQuestion(BaseName(path)))) {
      continue;
    }
    chosen = path;
    break;
  }
  gtk_widget_destroy(dialog);
  g_object_unref(dialog);
  return chosen;
}

}  // namespace orvyn::platform::detail
