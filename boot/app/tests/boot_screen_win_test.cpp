// The Windows boot program as the player starts it, on the desktop, against the host build's
// local publisher: its window while it checks, and the boxes it ends with.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "boot/window/boot_window.h"
#include "suite/publisher/publisher_addresses.h"
#include "suite/startup/mutex_holder.h"
#include "suite/startup/suite_mutex_table.h"
#include "testsupport/scoped_env.h"
#include "testsupport/wait_until.h"
#include "tools/publisher/publisher_process.h"
#include "updater/harness/updater_run.h"

// Last: the system's header names macros (WAIT_OBJECT_0, ...) that the mutex header's names are.
#include "platform/ui/win32_api.h"

namespace orvyn::boot::testing {
namespace {

namespace fs = std::filesystem;
using updater::harness::UpdaterProcess;
using updater::harness::UpdaterSandbox;

inline constexpr uint32_t RUN_BOUND_MS = 30000;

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

// An install of the boot program and the updater in a sandbox, checked against a publisher that
// has nothing newer. Its waits run `timeScale` times faster.
class BootScreen : public ::testing::Test {
 protected:
  explicit BootScreen(uint32_t timeScale = 1) : m_sandbox(timeScale) {}

  void SetUp() override {
    const std::string boot = m_sandbox.BootFolder();
    fs::copy_file(ORVYNBOOT_PATH, boot + "/orvynboot.exe");
    fs::copy_file(ORVYNUPDATER_PATH, boot + "/orvynupdater.exe");
    // The launcher's stand-in: a program of the harness that starts and ends at once.
    fs::copy_file(ORVYN_UPDATER_CALLER_PATH, boot + "/orvynlauncher.exe");
    UpdaterSandbox::WriteFile(boot + "/orvynboot.ver", "2019.01.01.0000.0000");
    fs::create_directories(DataFolder() + "/boot");
    UpdaterSandbox::WriteFile(DataFolder() + "/patches.list", "");
  }
  void TearDown() override {
    for (UpdaterProcess& run : m_runs)
      run.Kill();
  }

  std::string DataFolder() const { return m_sandbox.Root() + "/data"; }

  void StartPublisher() {
    tools::PublisherProcessOptions options;
    options.program = ORVYN_PUBLISHER_PROGRAM;
    options.dataFolder = DataFolder();
    m_publisher = std::make_unique<tools::PublisherProcess>(options);
    std::string error;
    ASSERT_TRUE(m_publisher->Start(error)) << error;
    m_publisherAddress.emplace(suite::PUBLISHER_VARIABLE,
                               "127.0.0.1:" + std::to_string(m_publisher->HttpsPort()));
    m_caFile.emplace("ORVYN_CA_FILE", tools::TestCaCertificate());
  }

  UpdaterProcess& StartBoot() {
    m_runs.push_back(UpdaterProcess::StartWithArguments(
        {m_sandbox.BootFolder() + "/orvynboot.exe", "-userpath=" + m_sandbox.UserFolder() + "/"}));
    return m_runs.back();
  }

  UpdaterSandbox m_sandbox;
  std::unique_ptr<tools::PublisherProcess> m_publisher;
  std::optional<testsupport::ScopedEnv> m_publisherAddress;
  std::optional<testsupport::ScopedEnv> m_caFile;
  std::vector<UpdaterProcess> m_runs;
};

TEST_F(BootScreen, TheWindowShowsTheCheckThenTheLauncherIsStarted) {
  StartPublisher();
  UpdaterProcess& boot = StartBoot();
  // The window stays while the check runs: look at it meanwhile, however late it shows.
  WindowPixels seen;
  HWND window = nullptr;
  testsupport::WaitUntil(
      [&] {
        window = ::FindWindowW(L"ORVYNBoot", nullptr);
        if (window != nullptr && ::IsWindowVisible(window))
          seen = LookAtTheWindow(window);
        return (seen.whiteShare > 0.5 && seen.darkPixels > 30) || !boot.StaysRunningFor(0);
      },
      std::chrono::milliseconds(RUN_BOUND_MS), std::chrono::milliseconds(50));
  EXPECT_GT(seen.whiteShare, 0.5);
  EXPECT_GT(seen.darkPixels, 30);  // the status line
  EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 0);
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());
  // The first run wrote the configuration into the user folder.
  EXPECT_TRUE(fs::exists(m_sandbox.UserFolder() + "/ORVYN_BOOT.cfg"));
}

TEST_F(BootScreen, AMissingLauncherAsksForAReinstallAndEnds) {
  fs::remove(m_sandbox.BootFolder() + "/orvynlauncher.exe");
  UpdaterProcess& boot = StartBoot();
  EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 255);  // -1
  const auto boxes = m_sandbox.ShownBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].textId, 11028);
  EXPECT_EQ(boxes[1].textId, 11018);
  // Each box lists its own failure only.
  EXPECT_EQ(boxes[1].text.find("11028"), std::string::npos) << boxes[1].text;
}

TEST_F(BootScreen, ASecondBootProgramSaysItIsRunning) {
  // This process holds the boot program's mutex as a running one would.
  suite::MutexHolder first;
  ASSERT_TRUE(first.Acquire(suite::SuiteMutexTable::Name(suite::SUITE_MUTEX_BOOT)));
  UpdaterProcess& boot = StartBoot();
  EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 255);  // -1
  const auto boxes = m_sandbox.ShownBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].textId, 403);
  EXPECT_EQ(boxes[0].captionId, 411);
  EXPECT_EQ(boxes[0].text, "The HALCYON Updater/Launcher is already running.");
}

}  // namespace
}  // namespace orvyn::boot::testing
