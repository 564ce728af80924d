/*
 * Tells the clipboard tests whether a display is named, empties the clipboard after them, and
 * tests copying and pasting without a display.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include "platform/clipboard/clipboard.h"
#include "platform/clipboard/tests/clipboard_screen.h"
#include "testsupport/scoped_env.h"

namespace orvyn::platform {

bool ClipboardScreenAvailable() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as no display.
  return (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0');
}

void LeaveClipboardEmpty() {
  // Taking the clipboard here ends the last keeper, so the test leaves no process behind.
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "", 0);
  // These turns do not block; they let GTK handle pending events.
  for (int i = 0; i < 50; ++i)
    g_main_context_iteration(nullptr, FALSE);
}

namespace {

TEST(Clipboard, WithoutADisplayNothingIsCopied) {
  // The helper inherits this environment, so it exits before answering "ready".
  testsupport::ScopedEnv noDisplay("DISPLAY", nullptr);
  testsupport::ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
  EXPECT_FALSE(SetClipboardText(std::string_view("x")));
  EXPECT_FALSE(GetClipboardText());
}

}  // namespace
}  // namespace orvyn::platform
