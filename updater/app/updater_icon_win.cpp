#include "platform/ui/win32_api.h"

#include "platform/ui/hwnd.h"
#include "platform/ui/image.h"
#include "updater/app/updater_icon.h"

namespace orvyn::updater {
namespace {

// An icon of the picture's own size from its 32-bit pixels; the mask is unused beside the alpha.
HICON IconFrom(const platform::Image& image) {
  const HBITMAP mask = ::CreateBitmap(image.Width(), image.Height(), 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask;
  info.hbmColor = image.Surface();
  const HICON icon = ::CreateIconIndirect(&info);
  ::DeleteObject(mask);
  return icon;
}

}  // namespace

// The pictures were drawn at build time, as the Linux build draws them at run time. The window
// keeps its icons for the process's lifetime.
void SetUpdaterWindowIcon(platform::WindowHandle window) {
  const struct {
    WPARAM which;
    int resource;
  } icons[] = {{ICON_SMALL, UPDATER_SMALL_ICON}, {ICON_BIG, UPDATER_LARGE_ICON}};
  for (const auto& entry : icons) {
    const std::optional<platform::Image> image =
        platform::Image::FromResource("PNG", entry.resource);
    if (!image)
      continue;
    if (const HICON icon = IconFrom(*image))
      ::SendMessageW(platform::ToNativeWindow(window), WM_SETICON, entry.which,
                     reinterpret_cast<LPARAM>(icon));
  }
}

}  // namespace orvyn::updater
