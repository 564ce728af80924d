/*
 * Lists the top-level windows by having EnumWindows call AddWindow for each one, with the address
 * of the result vector carried in the LPARAM. Every call adds one entry holding the window's
 * texts, converted from UTF-16 to UTF-8, and its state flags.
 */
#include <windows.h>

#include <iterator>

#include "platform/core/utf16_win.h"
#include "platform/core/wide_text.h"
#include "platform/desktop/top_level_windows.h"

namespace orvyn::platform {
namespace {

std::string TitleOf(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  if (length <= 0)
    return std::string();
  // GetWindowTextW counts the terminating null in its buffer size, so a length of 5 needs 6 units.
  // The resize below cuts the string to what was really copied, which also covers a title that
  // changed between the two calls.
  Utf16String title(static_cast<size_t>(length) + 1, u'\0');
  const int got = ::GetWindowTextW(window, AsWide(title), length + 1);
  title.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return Utf16ToUtf8(title);
}

std::string ClassNameOf(HWND window) {
  wchar_t name[257] = {};  // class names are at most 256 characters
  const int got = ::GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return Utf16ToUtf8(FromWide(name, got > 0 ? static_cast<size_t>(got) : 0));
}

BOOL CALLBACK AddWindow(HWND window, LPARAM list) {
  TopLevelWindow entry;
  entry.title = TitleOf(window);
  entry.className = ClassNameOf(window);
  entry.visible = ::IsWindowVisible(window) != FALSE;
  entry.enabled = ::IsWindowEnabled(window) != FALSE;
  entry.hasOwner = ::GetWindow(window, GW_OWNER) != nullptr;
  reinterpret_cast<std::vector<TopLevelWindow>*>(list)->push_back(std::move(entry));
  // FALSE would end the enumeration at this window.
  return TRUE;
}

}  // namespace

std::vector<TopLevelWindow> EnumTopLevelWindows() {
  std::vector<TopLevelWindow> windows;
  ::EnumWindows(AddWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

}  // namespace orvyn::platform
