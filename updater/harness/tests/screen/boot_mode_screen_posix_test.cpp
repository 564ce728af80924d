// The updater in boot mode on a display: its status window while it installs the boot patch, the
// boot version it writes, and the boot program it starts again.
#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "testsupport/screen_pixels_posix.h"
#include "updater/harness/tests/install_hold.h"
#include "updater/harness/tests/updater_fixture.h"

// Last: Xlib's macros (None, Status, ...) would break the test framework's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace orvyn::updater::harness {
namespace {

namespace fs = std::filesystem;

using testsupport::WindowPixels;

// Looks until the window's white client area and its texts show, or the bound passes.
// Looks until the window shows its texts, the bound passes or the window can no longer be there.
WindowPixels LookUntilShown(
    const char* shotName, uint32_t boundMs,
    const std::function<bool()>& mayStillShow = [] { return true; }) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  for (;;) {
    const bool couldShow = mayStillShow();
    const WindowPixels seen = testsupport::LookAtTheStatusWindow(shotName);
    if ((seen.whiteShare > 0.5 && seen.darkPixels > 30) || !couldShow ||
        std::chrono::steady_clock::now() > deadline)
      return seen;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// One icon a window gives the desktop: its size and how many of its pixels are opaque, and
// opaque and white.
struct IconSeen {
  long size = 0;
  int opaque = 0;
  int white = 0;
};

std::string TextProperty(Display* display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr && format == 8)
    text.assign(reinterpret_cast<char*>(data), count);
  if (data != nullptr)
    XFree(data);
  return text;
}

// The icons (_NET_WM_ICON) of the top-level window whose title begins so; none when no such
// window shows.
std::vector<IconSeen> WindowIcons(const std::string& titlePrefix) {
  Display* display = gdk_x11_get_default_xdisplay();
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<IconSeen> icons;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
    return icons;
  for (unsigned int i = 0; i < count && icons.empty(); ++i) {
    if (TextProperty(display, children[i], name).rfind(titlePrefix, 0) != 0)
      continue;
    Atom type = None;
    int format = 0;
    unsigned long longs = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, children[i], icon, 0, 1 << 16, False, XA_CARDINAL, &type,
                           &format, &longs, &after, &data) == Success &&
        data != nullptr && format == 32) {
      // Each icon: width, height, then its pixels as ARGB words (in longs, as Xlib hands them).
      const long* words = reinterpret_cast<const long*>(data);
      for (unsigned long at = 0; at + 2 <= longs;) {
        IconSeen seen;
        seen.size = words[at];
        const unsigned long pixels = static_cast<unsigned long>(words[at] * words[at + 1]);
        at += 2;
        GdkPixbuf* picture =
            gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(seen.size),
                           static_cast<int>(words[at - 1]));
        for (unsigned long p = 0; p < pixels && at + p < longs; ++p) {
          const unsigned long argb = static_cast<unsigned long>(words[at + p]);
          guchar* out = gdk_pixbuf_get_pixels(picture) +
                        p / seen.size * gdk_pixbuf_get_rowstride(picture) + p % seen.size * 4;
          out[0] = argb >> 16 & 0xFF;
          out[1] = argb >> 8 & 0xFF;
          out[2] = argb & 0xFF;
          out[3] = argb >> 24 & 0xFF;
          if ((argb >> 24 & 0xFF) < 250)
            continue;
          ++seen.opaque;
          seen.white += out[0] > 200 && out[1] > 200 && out[2] > 200;
        }
        if (const char* folder = std::getenv("ORVYN_SCREENSHOT_DIR")) {
          const std::string name = "updater-icon-" + std::to_string(seen.size) + ".png";
          gdk_pixbuf_save(picture, (std::string(folder) + "/" + name).c_str(), "png", nullptr,
                          nullptr);
        }
        g_object_unref(picture);
        at += pixels;
        icons.push_back(seen);
      }
    }
    if (data != nullptr)
      XFree(data);
  }
  if (children != nullptr)
    XFree(children);
  return icons;
}

// Slow enough to look at: each wait of the updater lasts half its time.
class BootMode : public UpdaterRunTest {
 protected:
  BootMode() : UpdaterRunTest(2) {}
  void SetUp() override { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }

  UpdaterKeys BootKeys() const {
    UpdaterKeys keys;
    keys.showMode = "1";
    keys.nextExe = m_sandbox.BootFolder() + "/orvynboot.exe";
    keys.callerWindow = std::to_string(m_caller.Handle());
    keys.userPath = m_sandbox.UserFolder();
    return keys;
  }
  // The boot program's stand-in: records the arguments it was started with.
  std::string PlaceBootStub() {
    const std::string stub = m_sandbox.BootFolder() + "/orvynboot.exe";
    UpdaterSandbox::WriteFile(stub, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + StartedRecord() +
                                        ".tmp' && mv '" + StartedRecord() + ".tmp' '" +
                                        StartedRecord() + "'\n");
    fs::permissions(stub, fs::perms::owner_all);
    return stub;
  }
  std::string StartedRecord() const { return m_sandbox.Root() + "/boot-started.txt"; }
};

TEST_F(BootMode, InstallsTheBootPatchShowingItsStatusThenStartsTheBootProgramAgain) {
  PlaceBootStub();
  const std::string patch = m_sandbox.Downloads() + "/D2019.03.12.0000.0001.patch";
  ASSERT_TRUE(WritePatch(patch, "orvynlauncher.exe", 8 << 20));
  const std::string list = m_sandbox.Downloads() + "/LauncherPatchInstall.list";
  ASSERT_TRUE(UpdaterSandbox::WriteFile(list, patch + "\r\n"));

  UpdaterProcess run = Start(BootKeys());
  // The window is looked at while the install stands at its first call on the launcher's file, so
  // it cannot go before it is seen: a busy machine may paint it late, and it is looked at until
  // its texts show. Only the install's threads are held; the window's runs on and paints.
  ASSERT_TRUE(HoldTheInstallWhile(
      run.Id(), m_sandbox.BootFolder(), "orvynlauncher.exe", [] {},
      [&] {
        ASSERT_TRUE(m_caller.WaitFor(UPDATER_LINK_HELLO, kReportBoundMs));
        const WindowPixels seen = LookUntilShown("updater-boot-mode.png", kReportBoundMs);
        EXPECT_GT(seen.whiteShare, 0.5);
        EXPECT_GT(seen.darkPixels, 30);  // the status texts
        // Its icon at both sizes: a tile that fills most of the square, with its white sign.
        const std::vector<IconSeen> icons = WindowIcons("ORVYN Updater Ver. ");
        ASSERT_EQ(icons.size(), 2u);
        for (const IconSeen& icon : icons) {
          const long area = icon.size * icon.size;
          EXPECT_GT(icon.opaque, area * 3 / 4) << icon.size;
          EXPECT_GT(icon.white, area / 10) << icon.size;
          EXPECT_LT(icon.white, icon.opaque / 2) << icon.size;
        }
        EXPECT_EQ(icons[0].size + icons[1].size, 16 + 48);
      }));

  EXPECT_EQ(run.Wait(kReportBoundMs), 0);
  EXPECT_EQ(UpdaterSandbox::ReadFile(m_sandbox.BootFolder() + "/orvynboot.ver"),
            "2019.03.12.0000.0001");
  EXPECT_EQ(fs::file_size(m_sandbox.BootFolder() + "/orvynlauncher.exe"), 8u << 20);
  EXPECT_FALSE(fs::exists(patch));
  EXPECT_FALSE(fs::exists(list));
  for (int i = 0; i < 100 && !fs::exists(StartedRecord()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(UpdaterSandbox::ReadFile(StartedRecord()),
            "-userpath=" + m_sandbox.UserFolder() + "\n");
  // The boot window takes only the hello.
  EXPECT_EQ(m_caller.Reports().size(), 1u);
  EXPECT_TRUE(m_sandbox.ShownBoxes().empty());
}

TEST_F(BootMode, AListThatNeverAppearsEndsWithBox11020AndNoRestart) {
  PlaceBootStub();
  UpdaterProcess run = Start(BootKeys());
  ASSERT_TRUE(m_caller.WaitFor(UPDATER_LINK_HELLO, kReportBoundMs));
  // The window shows for as long as the list is waited for, however slowly a loaded machine
  // paints it.
  const WindowPixels seen =
      LookUntilShown("updater-boot-mode-waiting.png", kReportBoundMs, [&] { return !run.Wait(0); });
  EXPECT_GT(seen.whiteShare, 0.5);
  EXPECT_GT(seen.darkPixels, 30);
  EXPECT_EQ(run.Wait(kReportBoundMs), 0);
  const auto boxes = m_sandbox.ShownBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].textId, 11020);
  EXPECT_EQ(boxes[0].captionId, 406);
  EXPECT_NE(boxes[0].text.find("30201"), std::string::npos);
  EXPECT_FALSE(fs::exists(StartedRecord()));
}

}  // namespace
}  // namespace orvyn::updater::harness
