#include "platform/desktop/top_level_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <unordered_set>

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

// Any client of the display may set the root's list, and each window listed costs round trips to
// the server: the list is read up to this many ids, each window is taken once, and the windows
// are read up to a number and a time that a real desktop never comes near.
constexpr long kMostListedIds = 65536;
constexpr size_t kMostWindows = 4096;
constexpr auto kReadingBound = std::chrono::seconds(3);
// A window's title, class and types are read up to this many 32-bit units (16 KiB): more than any
// title the report shows (259 characters), and a window cannot make the list grow without end.
constexpr long kMostPropertyUnits = 4096;

// A property of a window as raw items (at most `most` 32-bit units of it); empty when the window
// has none of that type.
template <typename Item>
std::vector<Item> ReadProperty(Display* display, Window window, Atom property, Atom type,
                               long most = kMostPropertyUnits) {
  Atom actualType = None;
  int actualFormat = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* raw = nullptr;
  if (XGetWindowProperty(display, window, property, 0, most, False, type, &actualType,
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
  unsigned long remaining = 0;
  int format = 0;
  unsigned char* raw = nullptr;
  if (XGetWindowProperty(display, window, XA_WM_NAME, 0, kMostPropertyUnits, False, AnyPropertyType,
                         &property.encoding, &format, &property.nitems, &remaining,
                         &raw) != Success ||
      raw == nullptr)
    return std::string();
  std::unique_ptr<unsigned char, XFreer> value(raw);
  property.value = raw;
  property.format = format;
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
  // WM_CLASS is the instance name and the class name, each ending in a NUL.
  auto names = ReadProperty<char>(display, window, XA_WM_CLASS, XA_STRING);
  const auto end = std::find(names.begin(), names.end(), '\0');
  if (end == names.end())
    return std::string();
  return std::string(end + 1, std::find(end + 1, names.end(), '\0'));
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

  std::vector<Window> listed;
  auto clients = ReadProperty<unsigned long>(display.get(), root,
                                             XInternAtom(display.get(), "_NET_CLIENT_LIST", False),
                                             XA_WINDOW, kMostListedIds);
  if (!clients.empty()) {
    listed.assign(clients.begin(), clients.end());
  } else {
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display.get(), root, &rootReturn, &parent, &children, &count)) {
      // The tree lists the bottom window first.
      for (unsigned int i = count; i > 0; --i)
        listed.push_back(children[i - 1]);
      if (children)
        XFree(children);
    }
  }

  const auto deadline = std::chrono::steady_clock::now() + kReadingBound;
  std::unordered_set<Window> seen;
  for (Window window : listed) {
    if (seen.size() >= kMostWindows || std::chrono::steady_clock::now() >= deadline)
      break;
    if (!seen.insert(window).second)
      continue;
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
