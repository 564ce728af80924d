#include "testsupport/x11_windows.h"

#include <X11/Xlib.h>

namespace orvyn::testsupport {
namespace {

// Windows of tests running beside this one come and go while it reads their titles; Xlib's own
// handler would end the test at once for a window that just went.
int IgnoreXErrors(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

bool CloseWindowsTitled(const std::string& title) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
    return false;
  auto* previousHandler = XSetErrorHandler(IgnoreXErrors);
  Window rootReturn = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  for (unsigned int i = 0; i < count; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
      if (title == name) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = children[i];
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(deleteWindow);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, children[i], False, NoEventMask, &event);
      }
      XFree(name);
    }
  }
  if (children != nullptr)
    XFree(children);
  XSync(display, False);
  XSetErrorHandler(previousHandler);
  XCloseDisplay(display);
  return true;
}

}  // namespace orvyn::testsupport
