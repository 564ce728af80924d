// The updater in boot mode on the desktop: its status window with the texts of its wait for the
// boot patch list, and the box that ends it.
#include "platform/ui/win32_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/ui/hwnd.h"
#include "testsupport/wait_until.h"
#include "testsupport/window_pixels_win.h"
#include "updater/harness/tests/updater_fixture.h"

namespace orvyn::updater::harness {
namespace {

using testsupport::LookAtTheWindow;
using testsupport::WindowPixels;

// Looks until the window's white client area and its texts show, or two seconds pass.
WindowPixels LookUntilShown(HWND window) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (;;) {
    const WindowPixels seen = LookAtTheWindow(window);
    if ((seen.whiteShare > 0.5 && seen.darkPixels > 30) ||
        std::chrono::steady_clock::now() > deadline)
      return seen;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Slow enough to look at: each wait of the updater lasts half its time.
class BootMode : public UpdaterRunTest {
 protected:
  BootMode() : UpdaterRunTest(2) {}

  UpdaterKeys BootKeys() const {
    UpdaterKeys keys;
    keys.showMode = "1";
    keys.nextExe = m_sandbox.BootFolder() + "/orvynboot.exe";
    keys.callerWindow = std::to_string(m_caller.Handle());
    keys.userPath = m_sandbox.UserFolder();
    return keys;
  }
};

TEST_F(BootMode, AListThatNeverAppearsShowsTheWindowThenEndsWithBox11020) {
  UpdaterProcess run = Start(BootKeys());
  const auto hello = m_caller.WaitFor(UPDATER_LINK_HELLO, kReportBoundMs);
  ASSERT_TRUE(hello);
  const HWND window = platform::ToNativeWindow(static_cast<platform::WindowHandle>(
      UpdaterHelloRecord::Decode(hello->record)->updaterWindow));
  // The hello goes out while the window is made; it shows right after.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return ::IsWindowVisible(window) != FALSE; },
                                     std::chrono::milliseconds(kReportBoundMs)));
  // 640 x 148 as a whole window, frame and caption included.
  RECT outer{};
  ASSERT_TRUE(::GetWindowRect(window, &outer));
  EXPECT_EQ(outer.right - outer.left, 640);
  EXPECT_EQ(outer.bottom - outer.top, 148);
  wchar_t title[128] = {};
  ::GetWindowTextW(window, title, 128);
  EXPECT_EQ(std::wstring(title).rfind(L"ORVYN Updater Ver. ", 0), 0u);
  const WindowPixels seen = LookUntilShown(window);
  EXPECT_GT(seen.whiteShare, 0.5);
  EXPECT_GT(seen.darkPixels, 30);  // the status texts

  EXPECT_EQ(run.Wait(kReportBoundMs), 0);
  const auto boxes = m_sandbox.ShownBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].textId, 11020);
  EXPECT_EQ(boxes[0].captionId, 406);
  EXPECT_NE(boxes[0].text.find("30201"), std::string::npos);
}

}  // namespace
}  // namespace orvyn::updater::harness
