// The updater in boot mode on the desktop: its status window with the texts of its wait for the
// boot patch list, and the box that ends it.
#include "platform/ui/win32_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/ui/hwnd.h"
#include "testsupport/wait_until.h"
#include "updater/harness/tests/updater_fixture.h"

namespace orvyn::updater::harness {
namespace {

struct WindowPixels {
  double whiteShare = 0;
  int darkPixels = 0;
};

// What the window's client area shows, read back from the screen.
WindowPixels LookAtTheWindow(HWND window) {
  WindowPixels seen;
  RECT client{};
  if (!::GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0)
    return seen;
  const int width = client.right;
  const int height = client.bottom;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP section = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HDC memory = ::CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = ::SelectObject(memory, section);
  const HDC screen = ::GetDC(window);
  ::BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  ::ReleaseDC(window, screen);
  ::GdiFlush();
  const auto* pixels = static_cast<const uint32_t*>(bits);
  int white = 0;
  for (int i = 0; i < width * height; ++i) {
    const uint32_t red = pixels[i] >> 16 & 0xFF;
    const uint32_t green = pixels[i] >> 8 & 0xFF;
    const uint32_t blue = pixels[i] & 0xFF;
    white += red > 240 && green > 240 && blue > 240;
    seen.darkPixels += red < 80 && green < 80 && blue < 80;
  }
  seen.whiteShare = static_cast<double>(white) / (width * height);
  ::SelectObject(memory, previous);
  ::DeleteDC(memory);
  ::DeleteObject(section);
  return seen;
}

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
