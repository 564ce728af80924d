// orvynconfig as a real process under a display, driven from the keyboard as a player would,
// with its pickers and boxes answered from a script: a backup and a restore round-trip through
// the tool, a damaged archive is reported with code 5 and the tool stays open, and a second start
// ends with status 255.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialogs/dialog_log.h"
#include "platform/process/process.h"
#include "sysinfo/testing/fixture_tree.h"
#include "testsupport/scoped_env.h"
#include "testsupport/wait_until.h"

// Xlib's macros (None, Bool) would clash with the test framework's names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace orvyn::configbackup {
namespace {

constexpr uint32_t kBoundMs = 20000;
const std::string kUserFolder = "documents/My Games/HALCYON - Tidewake";

bool WaitFor(const std::function<bool()>& done) {
  return testsupport::WaitUntil(done, std::chrono::milliseconds(kBoundMs),
                                std::chrono::milliseconds(50));
}

// Windows of other tests come and go while this one looks at them; a look at a window that just
// went is no reason to end the test.
int IgnoreXErrors(Display*, XErrorEvent*) {
  return 0;
}

Display* OpenDisplay() {
  XSetErrorHandler(IgnoreXErrors);
  return XOpenDisplay(nullptr);
}

// The window shows more than its background once it is laid out and drawn; keys that came before
// would find no order among its controls yet.
bool IsDrawn(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.width < 2)
    return false;
  XImage* image =
      XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr)
    return false;
  const unsigned long first = XGetPixel(image, 0, 0);
  bool varied = false;
  for (int y = 0; y < attributes.height && !varied; y += 3) {
    for (int x = 0; x < attributes.width && !varied; x += 3)
      varied = XGetPixel(image, x, y) != first;
  }
  XDestroyImage(image);
  return varied;
}

// The viewable top-level window of that process, 0 when it has none (yet). Tests running beside
// this one may show windows of the same title.
Window ToolWindow(Display* display, pid_t pid, std::string* title = nullptr) {
  Window root = DefaultRootWindow(display), rootReturn = 0, parent = 0, found = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  XQueryTree(display, root, &rootReturn, &parent, &children, &count);
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success &&
        data != nullptr) {
      const bool same = items == 1 && static_cast<pid_t>(*reinterpret_cast<long*>(data)) == pid;
      XFree(data);
      XWindowAttributes attributes{};
      if (same && XGetWindowAttributes(display, children[i], &attributes) &&
          attributes.map_state == IsViewable) {
        found = children[i];
      }
    }
  }
  if (children)
    XFree(children);
  if (found != 0 && title != nullptr) {
    char* name = nullptr;
    if (XFetchName(display, found, &name) && name) {
      *title = name;
      XFree(name);
    }
  }
  return found;
}

// Waits until the process's window is drawn and answers its title.
std::optional<std::string> WindowOf(const platform::Process& process) {
  Display* display = OpenDisplay();
  if (display == nullptr)
    return std::nullopt;
  std::string title;
  const bool shown = WaitFor([&] {
    const Window window = ToolWindow(display, process.Id(), &title);
    return window != 0 && IsDrawn(display, window);
  });
  XCloseDisplay(display);
  return shown ? std::optional<std::string>(title) : std::nullopt;
}

// Each key goes down and up in the process's window, sent to that window alone: tests running
// beside this one may hold the keyboard focus. The window is told first that it has the focus,
// without which it would not move the focus between its controls.
void PressKeys(const platform::Process& process, const std::vector<KeySym>& keys) {
  Display* display = OpenDisplay();
  ASSERT_NE(display, nullptr);
  const Window target = ToolWindow(display, process.Id());
  ASSERT_NE(target, 0u) << "no window of process " << process.Id();
  XFocusChangeEvent focus{};
  focus.type = FocusIn;
  focus.display = display;
  focus.window = target;
  focus.mode = NotifyNormal;
  focus.detail = NotifyNonlinear;
  XSendEvent(display, target, False, FocusChangeMask, reinterpret_cast<XEvent*>(&focus));
  for (KeySym key : keys) {
    for (const int type : {KeyPress, KeyRelease}) {
      XKeyEvent event{};
      event.type = type;
      event.display = display;
      event.window = target;
      event.root = DefaultRootWindow(display);
      event.time = CurrentTime;
      event.same_screen = True;
      event.keycode = XKeysymToKeycode(display, key);
      XSendEvent(display, target, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                 reinterpret_cast<XEvent*>(&event));
    }
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  XCloseDisplay(display);
}

class ToolProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
      GTEST_SKIP() << "needs a display (run under Xvfb)";
    m_tree.MakeFolder("locks");
    m_tree.MakeFolder("backups");
  }

  // Each test takes its own language, so windows of tests running beside it never carry its
  // title.
  void SetLanguage(char digit) {
    m_tree.Write(kUserFolder + "/ORVYN_BOOT.cfg", std::string("Language\t") + digit + "\r\n");
  }

  // A tool still running when the test ends (it failed) is ended, never left behind.
  void TearDown() override {
    for (platform::ProcessStart& started : m_processes) {
      if (started.Started() && !started.process.Wait(0)) {
        started.process.Kill();
        started.process.Wait(kBoundMs);
      }
    }
  }

  platform::ProcessStart& Start(const std::vector<std::string>& script) {
    std::string text;
    for (const std::string& line : script)
      text += line + "\n";
    m_tree.Write("script-" + std::to_string(++m_starts), text);
    m_script.emplace("ORVYN_BOX_SCRIPT", m_tree.Path("script-" + std::to_string(m_starts)));
    m_log.emplace("ORVYN_BOX_LOG", m_tree.Path("log-" + std::to_string(m_starts)));
    m_processes.push_back(platform::StartProcess({ORVYNCONFIG_PATH}));
    return m_processes.back();
  }

  std::vector<platform::DialogLogEntry> Log() const {
    return platform::ReadDialogLog(m_tree.Path("log-" + std::to_string(m_starts)));
  }

  static std::optional<int> Ended(platform::ProcessStart& started) {
    return started.process.Wait(kBoundMs);
  }

  sysinfo::testing::FixtureTree m_tree;
  testsupport::ScopedEnv m_locks{"ORVYN_LOCK_DIR", m_tree.Path("locks")};
  testsupport::ScopedEnv m_documents{"XDG_DOCUMENTS_DIR", m_tree.Path("documents")};
  // Keys sent to a window reach the tool only as core events.
  testsupport::ScopedEnv m_coreEvents{"GDK_CORE_DEVICE_EVENTS", "1"};
  std::optional<testsupport::ScopedEnv> m_script;
  std::optional<testsupport::ScopedEnv> m_log;
  int m_starts = 0;
  std::list<platform::ProcessStart> m_processes;  // kept in place: tests hold references
};

TEST_F(ToolProcessTest, ABackupAndARestoreRoundTripThroughTheTool) {
  const std::string title = "HALCYON UI Backup Tool";
  SetLanguage('1');
  m_tree.Write(kUserFolder + "/VEVOROZA.dat", "common settings");
  m_tree.Write(kUserFolder + "/ORVYN_CHR00000000000000A1/HOTBAR.DAT", "hotbar settings");

  // Backup has the focus at start; the chosen name gets the archive's extension.
  platform::ProcessStart& backup = Start({"file " + m_tree.Path("backups/mine"), "ok", "ok"});
  ASSERT_TRUE(backup.Started());
  ASSERT_EQ(WindowOf(backup.process), title) << "the window did not appear";
  PressKeys(backup.process, {XK_Return});
  EXPECT_EQ(Ended(backup), 0);
  const std::string archive = m_tree.Path("backups/mine.fea");
  std::vector<platform::DialogLogEntry> log = Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_FALSE(log[0].isBox);
  EXPECT_EQ(log[0].pickerKind, platform::FilePickerKind::Save);
  EXPECT_EQ(log[0].presetName, "ORVYNconf.fea");
  EXPECT_EQ(log[0].title, "Select a folder to store your backup file.");
  EXPECT_EQ(log[1].text, "Back up settings?\nDirectory: " + archive);
  EXPECT_EQ(log[1].textId, 211);
  EXPECT_EQ(log[2].text, "Backup successful.\nDirectory: " + archive);
  EXPECT_EQ(log[2].captionId, 241);

  m_tree.Write(kUserFolder + "/VEVOROZA.dat", "changed since");
  std::remove(m_tree.Path(kUserFolder + "/ORVYN_CHR00000000000000A1/HOTBAR.DAT").c_str());

  // Past the check box to Restore.
  platform::ProcessStart& restore = Start({"file " + archive, "ok", "ok"});
  ASSERT_TRUE(restore.Started());
  ASSERT_EQ(WindowOf(restore.process), title);
  PressKeys(restore.process, {XK_Tab, XK_Tab, XK_Return});
  EXPECT_EQ(Ended(restore), 0);
  log = Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].pickerKind, platform::FilePickerKind::Open);
  EXPECT_EQ(log[2].text, "Settings successfully restored.\nDirectory: " + archive);
  EXPECT_EQ(m_tree.Read(kUserFolder + "/VEVOROZA.dat"), "common settings");
  EXPECT_EQ(m_tree.Read(kUserFolder + "/ORVYN_CHR00000000000000A1/HOTBAR.DAT"), "hotbar settings");
  EXPECT_EQ(m_tree.Read(kUserFolder + "/ORVYN.cfg").back(), '\0');
}

TEST_F(ToolProcessTest, ADamagedArchiveIsReportedAndTheToolStaysOpen) {
  const std::string title = "HALCYON UI-Backup-Tool";
  SetLanguage('2');
  m_tree.Write("backups/damaged.fea", "not an archive at all");
  platform::ProcessStart& tool = Start({"file " + m_tree.Path("backups/damaged.fea"), "ok", "ok"});
  ASSERT_TRUE(tool.Started());
  ASSERT_EQ(WindowOf(tool.process), title);
  PressKeys(tool.process, {XK_Tab, XK_Tab, XK_Return});
  ASSERT_TRUE(WaitFor([&] { return Log().size() == 3; }));
  const std::vector<platform::DialogLogEntry> log = Log();
  EXPECT_EQ(log[2].text, "Backup-Datei ist beschädigt. [5]");
  EXPECT_EQ(log[2].caption, "Fehler");
  EXPECT_EQ(log[2].textId, 552);
  EXPECT_EQ(log[2].captionId, 502);
  EXPECT_FALSE(tool.process.Wait(300));
  EXPECT_EQ(m_tree.Read(kUserFolder + "/ORVYN_BOOT.cfg"), "Language\t2\r\n");

  PressKeys(tool.process, {XK_Escape});
  EXPECT_EQ(Ended(tool), 0);
}

TEST_F(ToolProcessTest, ASecondStartEndsWithStatus255) {
  const std::string title = "Outil de sauvegarde de l'interface HALCYON";
  SetLanguage('3');
  platform::ProcessStart& first = Start({});
  ASSERT_TRUE(first.Started());
  ASSERT_EQ(WindowOf(first.process), title);
  platform::ProcessStart& second = Start({});
  ASSERT_TRUE(second.Started());
  EXPECT_EQ(Ended(second), 255);
  EXPECT_FALSE(first.process.Wait(0));
  PressKeys(first.process, {XK_Escape});
  EXPECT_EQ(Ended(first), 0);
}

}  // namespace
}  // namespace orvyn::configbackup
