#include "platform/clipboard/clipboard.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include "platform/process/process.h"

namespace orvyn::platform {
namespace {

bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0');
}

TEST(Clipboard, TheTextStaysAfterTheProgramThatCopiedItHasEnded) {
  if (!HasDisplay())
    GTEST_SKIP() << "needs a display (run under Xvfb)";
  const std::string report =
      "Operating System\tDebian 12\nMemory\t24 GiB\n\xE3\x82\xB3\xE3\x83\x94\n";
  // The suite's time scale shortens the suite's waits, never the keeper's start.
  ::setenv("ORVYN_TIME_SCALE", "1000", 1);
  ProcessStart owner = StartProcess({CLIPBOARD_TEST_OWNER, report});
  ::unsetenv("ORVYN_TIME_SCALE");
  ASSERT_TRUE(owner.Started());
  ASSERT_EQ(owner.process.Wait(10'000), 0);
  EXPECT_EQ(GetClipboardText(), report);

  // A later copy replaces it, wherever it comes from.
  ASSERT_TRUE(SetClipboardText(Utf16View(u"second \u00e9")));
  EXPECT_EQ(GetClipboardText(), "second \xC3\xA9");

  // Taking the clipboard here ends the last keeper, so the test leaves no process behind.
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "", 0);
  for (int i = 0; i < 50; ++i)
    g_main_context_iteration(nullptr, FALSE);
}

TEST(Clipboard, WithoutADisplayNothingIsCopied) {
  const std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  const std::string savedWayland =
      std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  const bool copied = SetClipboardText(std::string_view("x"));
  const std::optional<std::string> read = GetClipboardText();
  if (!saved.empty())
    ::setenv("DISPLAY", saved.c_str(), 1);
  if (!savedWayland.empty())
    ::setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
  EXPECT_FALSE(copied);
  EXPECT_FALSE(read);
}

}  // namespace
}  // namespace orvyn::platform
