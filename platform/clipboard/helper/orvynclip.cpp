// The clipboard's keeper. Reads UTF-8 text from its standard input, takes the clipboard with it,
// says "ready" on its standard output and serves the text to whoever pastes until another
// program takes the clipboard; then it ends. With --print it prints the clipboard's text instead
// (exit code 1 when there is none). Exit code 2: no display.
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr size_t kMaxText = 64u << 20;

std::string g_text;

void ProvideText(GtkClipboard*, GtkSelectionData* data, guint, gpointer) {
  gtk_selection_data_set_text(data, g_text.data(), static_cast<gint>(g_text.size()));
}

void ClipboardTaken(GtkClipboard*, gpointer) {
  gtk_main_quit();
}

bool ReadAll(std::string& text) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof(buffer));
    if (got == 0)
      return true;
    if (got < 0)
      return false;
    text.append(buffer, static_cast<size_t>(got));
    if (text.size() > kMaxText)
      return false;
  }
}

int Print(GtkClipboard* clipboard) {
  gchar* text = gtk_clipboard_wait_for_text(clipboard);
  if (text == nullptr)
    return 1;
  std::fwrite(text, 1, std::strlen(text), stdout);
  g_free(text);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool print = argc > 1 && std::strcmp(argv[1], "--print") == 0;
  if (!gtk_init_check(nullptr, nullptr))
    return 2;
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (print)
    return Print(clipboard);

  std::string text;
  if (!ReadAll(text))
    return 3;
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    text = valid;
    g_free(valid);
  }
  g_text = std::move(text);

  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_text_targets(list, 0);
  gint count = 0;
  GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
  const gboolean owned = gtk_clipboard_set_with_data(clipboard, targets, static_cast<guint>(count),
                                                     ProvideText, ClipboardTaken, nullptr);
  gtk_target_table_free(targets, count);
  gtk_target_list_unref(list);
  if (!owned)
    return 4;
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  std::fclose(stdout);
  gtk_main();
  return 0;
}
