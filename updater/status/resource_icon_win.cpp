#include "platform/ui/win32_api.h"

#include <optional>

#include "platform/ui/hwnd.h"
#include "platform/ui/image.h"
#include "updater/status/resource_icon.h"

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

// The window keeps its icons for the process's lifetime.
void SetWindowIconsFromResources(platform::WindowHandle window, int smallPicture,
                                 int largePicture) {
  const struct {
    WPARAM which;
    int resource;
  } icons[] = {{ICON_SMALL, smallPicture}, {ICON_BIG, largePicture}};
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
