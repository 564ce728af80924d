#include "platform/clipboard/clipboard.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/clipboard/tests/clipboard_screen.h"
#include "platform/process/process.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"

namespace orvyn::platform {
namespace {

TEST(Clipboard, TheTextStaysAfterTheProgramThatCopiedItHasEnded) {
  if (!ClipboardScreenAvailable())
    GTEST_SKIP() << "needs a display (run under Xvfb)";
  // Line feeds stay single: a copied report has no carriage returns.
  const std::string report =
      "Operating System\tDebian 12\nMemory\t24 GiB\n\xE3\x82\xB3\xE3\x83\x94\n";
  testsupport::TempFolder temp("clipboard");
  temp.Write("report.txt", report);
  ProcessStart owner = [&] {
    // The suite's time scale shortens the suite's waits, never a copy.
    testsupport::ScopedEnv scale("ORVYN_TIME_SCALE", "1000");
    return StartProcess({CLIPBOARD_TEST_OWNER, temp.Path("report.txt")});
  }();
  ASSERT_TRUE(owner.Started());
  ASSERT_EQ(owner.process.Wait(30'000), 0);
  EXPECT_EQ(GetClipboardText(), report);

  // A later copy replaces it, wherever it comes from.
  ASSERT_TRUE(SetClipboardText(Utf16View(u"second \u00e9")));
  EXPECT_EQ(GetClipboardText(), "second \xC3\xA9");
  LeaveClipboardEmpty();
}

TEST(Clipboard, TextThatIsNotUtf8IsRepairedNotRefused) {
  if (!ClipboardScreenAvailable())
    GTEST_SKIP() << "needs a display (run under Xvfb)";
  ASSERT_TRUE(
      SetClipboardText(std::string_view("a\xFF"
                                        "b")));
  EXPECT_EQ(GetClipboardText(),
            "a\xEF\xBF\xBD"
            "b");
  LeaveClipboardEmpty();
}

}  // namespace
}  // namespace orvyn::platform
