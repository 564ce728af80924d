// orvynscreenshot <file.png>
// orvynscreenshot --follow <timeline file> --out <folder> [--delay MS]
// Saves the whole screen as a PNG: once, or, following the suite's timeline, a little after each
// event the chain records ("<nn>-<program>-<event>.png"), until SIGINT or SIGTERM. The delay
// gives the windows time to paint what the step changed.

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>
#include <thread>

#include "suite/timeline/timeline.h"

namespace {

// Written by the signal handler and read by the loop in Follow; volatile sig_atomic_t is the type
// a handler may portably write.
volatile sig_atomic_t g_stop = 0;

// Copies the root window from its origin over its full size. False covers both a failed grab and a
// failed write, since no error details are requested from the save.
bool SaveScreen(const std::string& path) {
  GdkWindow* root = gdk_get_default_root_window();
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                               gdk_window_get_height(root));
  if (shot == nullptr)
    return false;
  const bool saved = gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr);
  // The grab hands over a new reference, released here whether or not the save worked.
  g_object_unref(shot);
  return saved;
}

// Every shot is queued with the same delay, so the deque stays in due order and testing its front
// is enough.
struct PendingShot {
  std::chrono::steady_clock::time_point due;
  std::string name;
};

int Follow(const std::string& timeline, const std::string& folder, int delayMs) {
  struct sigaction action {};
  action.sa_handler = [](int) { g_stop = 1; };
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  std::streamoff readUpTo = 0;
  // Tail after the last newline, kept until its rest arrives: reading "a\nb" parses "a" and leaves
  // "b" for a later pass.
  std::string partial;
  std::deque<PendingShot> pending;
  int taken = 0;
  while (!g_stop || !pending.empty()) {
    // Reopened on each pass and read from readUpTo on, so a timeline that does not exist yet is
    // simply tried again.
    std::ifstream in(timeline, std::ios::binary);
    if (in && in.seekg(readUpTo)) {
      std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      readUpTo += static_cast<std::streamoff>(chunk.size());
      partial += chunk;
      for (size_t end = partial.find('\n'); end != std::string::npos; end = partial.find('\n')) {
        const auto event = orvyn::suite::ParseTimelineLine(partial.substr(0, end));
        partial.erase(0, end + 1);
        if (!event)
          continue;
        char name[160];
        // Only lines that parse take a number, so skipped ones leave no gap in the file names.
        std::snprintf(name, sizeof name, "%02d-%s-%s.png", ++taken, event->program.c_str(),
                      event->event.c_str());
        pending.push_back(
            {std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs), name});
      }
    }
    const auto now = std::chrono::steady_clock::now();
    // After a stop request the due time no longer counts, so the queue empties in this pass and
    // the outer loop can end.
    while (!pending.empty() && (pending.front().due <= now || g_stop)) {
      if (!SaveScreen(folder + "/" + pending.front().name))
        std::fprintf(stderr, "cannot save %s\n", pending.front().name.c_str());
      pending.pop_front();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // GDK removes the options it knows from argc and argv, so this runs before the arguments are
  // counted.
  if (!gdk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "%s: no display\n", argv[0]);
    return 1;
  }
  if (argc == 2)
    return SaveScreen(argv[1]) ? 0 : 1;
  std::string timeline, folder;
  int delayMs = 600;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--follow")
      timeline = argv[i + 1];
    else if (option == "--out")
      folder = argv[i + 1];
    else if (option == "--delay")
      delayMs = std::atoi(argv[i + 1]);
  }
  if (timeline.empty() || folder.empty()) {
    std::fprintf(
        stderr, "usage: %s <file.png>\n       %s --follow <timeline> --out <folder> [--delay MS]\n",
        argv[0], argv[0]);
    return 2;
  }
  return Follow(timeline, folder, delayMs);
}
