/*
 * Asks a window for its big icon and measures the icon's colour bitmap.
 */
#include "platform/ui/win32_api.h"

#include "launcher/skin/tests/window_icon.h"
#include "platform/ui/hwnd.h"

namespace orvyn::launcher::testing {

IconSize WindowIconSize(platform::WindowHandle window) {
  const auto icon = reinterpret_cast<HICON>(
      ::SendMessageW(platform::ToNativeWindow(window), WM_GETICON, ICON_BIG, 0));
  // GetIconInfo creates new bitmaps that the caller must delete; the icon itself still belongs to
  // the window's side.
  ICONINFO info{};
  if (icon == nullptr || !::GetIconInfo(icon, &info))
    return {};
  BITMAP colour{};
  IconSize size;
  // A monochrome icon has no colour bitmap, and the size then stays 0 x 0.
  if (info.hbmColor != nullptr && ::GetObjectW(info.hbmColor, sizeof(colour), &colour) != 0)
    size = {colour.bmWidth, colour.bmHeight};
  if (info.hbmColor != nullptr)
    ::DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr)
    ::DeleteObject(info.hbmMask);
  return size;
}

}  // namespace orvyn::launcher::testing
