// The tool under a display: its window found by its process, keys sent to that window alone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "configbackup/app/tests/tool_desktop.h"
#include "testsupport/scoped_env.h"
#include "testsupport/wait_until.h"

// Xlib's macros (None, Bool) would clash with the test framework's names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace orvyn::configbackup::testing {

const uint32_t kToolBoundMs = 20000;

int ReportedExitStatus(int exitCode) {
  return exitCode & 0xff;
}

struct ToolDesktop::State {
  explicit State(const std::string& documents) : documents("XDG_DOCUMENTS_DIR", documents) {}

  testsupport::ScopedEnv documents;
  // Keys sent to a window reach the tool only as core events.
  testsupport::ScopedEnv coreEvents{"GDK_CORE_DEVICE_EVENTS", "1"};
};

ToolDesktop::ToolDesktop(const std::string& documents)
    : m_state(std::make_unique<State>(documents)) {}

ToolDesktop::~ToolDesktop() = default;

std::optional<std::string> ToolDesktop::Unavailable() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display)
    return "needs a display (run under Xvfb)";
  return std::nullopt;
}

bool ToolDesktop::IsSet() const {
  return true;
}

namespace {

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

}  // namespace

std::optional<std::string> ShownToolTitle(const platform::Process& process) {
  Display* display = OpenDisplay();
  if (display == nullptr)
    return std::nullopt;
  std::string title;
  const bool shown = testsupport::WaitUntil(
      [&] {
        const Window window = ToolWindow(display, process.Id(), &title);
        return window != 0 && IsDrawn(display, window);
      },
      std::chrono::milliseconds(kToolBoundMs), std::chrono::milliseconds(50));
  XCloseDisplay(display);
  return shown ? std::optional<std::string>(title) : std::nullopt;
}

// The keys a player uses: Backup has the focus at start, Restore lies past the check box.
void PressToolButton(const platform::Process& process, ToolButton button) {
  switch (button) {
    case ToolButton::Backup:
      PressKeys(process, {XK_Return});
      break;
    case ToolButton::Restore:
      PressKeys(process, {XK_Tab, XK_Tab, XK_Return});
      break;
    case ToolButton::Close:
      PressKeys(process, {XK_Escape});
      break;
  }
}

}  // namespace orvyn::configbackup::testing
