#include "platform/desktop/top_level_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace orvyn::platform {
namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
struct XFreer {
  void operator()(void* data) const {
    if (data)
      XFree(data);
  }
};

// A property of a window as raw items; empty when the window has none of that type.
template <typename Item>
std::vector<Item> ReadProperty(Display* display, Window window, Atom property, Atom type) {
  Atom actualType = None;
  int actualFormat = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* raw = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 1 << 20, False, type, &actualType,
                         &actualFormat, &count, &remaining, &raw) != Success)
    return {};
  std::unique_ptr<unsigned char, XFreer> data(raw);
  if (!raw || actualType != type)
    return {};
  // Xlib hands 32-bit items as longs; 8-bit items as bytes.
  const Item* items = reinterpret_cast<const Item*>(raw);
  return std::vector<Item>(items, items + count);
}

// STRING is ISO Latin-1: each byte is the code point of its character.
std::string Latin1ToUtf8(const unsigned char* bytes, size_t count) {
  std::string text;
  text.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    const unsigned char c = bytes[i];
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else {
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text;
}

std::string Title(Display* display, Window window) {
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  auto name =
      ReadProperty<char>(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8);
  if (!name.empty())
    return std::string(name.begin(), name.end());
  // The older title comes in its own encoding, which the report's UTF-8 must not take raw.
  XTextProperty property{};
  if (!XGetWMName(display, window, &property) || property.value == nullptr)
    return std::string();
  std::unique_ptr<unsigned char, XFreer> value(property.value);
  if (property.format != 8)
    return std::string();
  if (property.encoding == XA_STRING)
    return Latin1ToUtf8(property.value, property.nitems);
  if (property.encoding == utf8)
    return std::string(reinterpret_cast<const char*>(property.value), property.nitems);
  char** list = nullptr;
  int count = 0;
  std::string title;
  if (Xutf8TextPropertyToTextList(display, &property, &list, &count) >= Success &&
      list != nullptr) {
    if (count > 0 && list[0] != nullptr)
      title = list[0];
    XFreeStringList(list);
  }
  return title;
}

std::string ClassName(Display* display, Window window) {
  auto types = ReadProperty<unsigned long>(
      display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM);
  Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
  Atom desktop = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
  for (unsigned long type : types) {
    if (type == dock)
      return TASKBAR_WINDOW_CLASS;
    if (type == desktop)
      return DESKTOP_WINDOW_CLASS;
  }
  XClassHint hint{};
  if (!XGetClassHint(display, window, &hint))
    return std::string();
  std::string name = hint.res_class ? hint.res_class : "";
  if (hint.res_name)
    XFree(hint.res_name);
  if (hint.res_class)
    XFree(hint.res_class);
  return name;
}

int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;  // a window that went away while it was being read is just skipped
}

}  // namespace

std::vector<TopLevelWindow> EnumTopLevelWindows() {
  std::vector<TopLevelWindow> windows;
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display)
    return windows;
  auto* previousHandler = XSetErrorHandler(IgnoreErrors);
  Window root = DefaultRootWindow(display.get());

  std::vector<Window> order;
  auto clients = ReadProperty<unsigned long>(
      display.get(), root, XInternAtom(display.get(), "_NET_CLIENT_LIST", False), XA_WINDOW);
  if (!clients.empty()) {
    order.assign(clients.begin(), clients.end());
  } else {
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display.get(), root, &rootReturn, &parent, &children, &count)) {
      // The tree lists the bottom window first.
      for (unsigned int i = count; i > 0; --i)
        order.push_back(children[i - 1]);
      if (children)
        XFree(children);
    }
  }

  for (Window window : order) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display.get(), window, &attributes))
      continue;
    TopLevelWindow entry;
    entry.title = Title(display.get(), window);
    entry.className = ClassName(display.get(), window);
    entry.visible = attributes.map_state == IsViewable;
    Window owner = 0;
    entry.hasOwner = XGetTransientForHint(display.get(), window, &owner) && owner != 0;
    windows.push_back(entry);
  }
  XSync(display.get(), False);
  XSetErrorHandler(previousHandler);
  return windows;
}

}  // namespace orvyn::platform
