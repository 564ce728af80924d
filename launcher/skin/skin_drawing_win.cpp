/*
 * Does the skin's drawing with GDI. A picture is copied through a clip region built from the
 * shape's rectangles, and the caller's device context gets its former state back afterwards. The
 * window icon is built from a picture once, by way of a straight-alpha bitmap, and then shared by
 * later calls.
 */
#include "platform/ui/win32_api.h"

#include "launcher/skin/skin_drawing.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/dib_section_win.h"
#include "platform/ui/hwnd.h"

namespace orvyn::launcher {
namespace {

// DeleteObject takes bitmaps and regions alike, so one owner type serves both; unique_ptr does not
// call it for null.
struct DeleteGdiObject {
  void operator()(void* object) const { ::DeleteObject(static_cast<HGDIOBJ>(object)); }
};
using GdiObject = std::unique_ptr<void, DeleteGdiObject>;

struct IconHandle {
  HICON icon = nullptr;
  ~IconHandle() {
    if (icon != nullptr)
      ::DestroyIcon(icon);
  }
};

// The system takes an icon's colour with straight alpha; the picture keeps it premultiplied.
GdiObject StraightAlphaBitmap(const platform::Image& image) {
  void* bits = nullptr;
  GdiObject bitmap(platform::CreateTopDownSection(image.Width(), image.Height(), 32, &bits));
  if (!bitmap || bits == nullptr)
    return nullptr;
  auto* pixels = static_cast<uint32_t*>(bits);
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const uint32_t pixel = image.Pixel(x, y);
      const uint32_t alpha = pixel >> 24;
      uint32_t straight = 0;
      // A fully transparent pixel stays 0, which also keeps the division below from dividing by
      // zero.
      if (alpha != 0) {
        straight = alpha << 24;
        for (int shift = 0; shift < 24; shift += 8) {
          // Undoes the premultiplication for one channel, rounding down. With the pixel 0x80402010
          // alpha is 128, so 16, 32 and 64 become 31, 63 and 127 and the result is 0x807F3F1F. A
          // channel larger than its alpha would pass 255 and spill into the next byte, hence the
          // cap.
          const uint32_t channel = ((pixel >> shift) & 0xFF) * 255 / alpha;
          straight |= (channel > 255 ? 255 : channel) << shift;
        }
      }
      pixels[static_cast<size_t>(y) * static_cast<size_t>(image.Width()) + static_cast<size_t>(x)] =
          straight;
    }
  }
  return bitmap;
}

}  // namespace

void CopyImageInto(platform::PaintContext context, const platform::Image& image,
                   const platform::Region& shape) {
  if (context == nullptr || shape.empty())
    return;
  // ExtCreateRegion reads the header and the rectangles from one continuous block, so three
  // rectangles need 32 + 3 * 16 = 80 bytes.
  std::vector<uint8_t> data(sizeof(RGNDATAHEADER) + shape.size() * sizeof(RECT));
  auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
  header->dwSize = sizeof(RGNDATAHEADER);
  header->iType = RDH_RECTANGLES;
  header->nCount = static_cast<DWORD>(shape.size());
  // The bounds start as the first rectangle, which exists because an empty shape has already
  // returned, and grow with each one: {0, 0, 4, 1} and {2, 1, 9, 2} give {0, 0, 9, 2}.
  header->rcBound = {shape.front().left, shape.front().top, shape.front().right,
                     shape.front().bottom};
  auto* rects = reinterpret_cast<RECT*>(data.data() + sizeof(RGNDATAHEADER));
  for (size_t i = 0; i < shape.size(); ++i) {
    const platform::Rect& r = shape[i];
    rects[i] = {r.left, r.top, r.right, r.bottom};
    header->rcBound.left = std::min(header->rcBound.left, static_cast<LONG>(r.left));
    header->rcBound.top = std::min(header->rcBound.top, static_cast<LONG>(r.top));
    header->rcBound.right = std::max(header->rcBound.right, static_cast<LONG>(r.right));
    header->rcBound.bottom = std::max(header->rcBound.bottom, static_cast<LONG>(r.bottom));
  }
  const GdiObject clip(::ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()),
                                         reinterpret_cast<const RGNDATA*>(data.data())));
  if (!clip)
    return;
  // The shape is intersected with the clip already set, so it can only narrow the drawing area;
  // restoring the saved state brings the earlier clip back.
  const int saved = ::SaveDC(context);
  ::ExtSelectClipRgn(context, static_cast<HRGN>(clip.get()), RGN_AND);
  HDC source = ::CreateCompatibleDC(context);
  // The context's first bitmap is kept so that the picture can be selected out again before the
  // context is deleted.
  HGDIOBJ previous = ::SelectObject(source, image.Surface());
  ::BitBlt(context, 0, 0, image.Width(), image.Height(), source, 0, 0, SRCCOPY);
  ::SelectObject(source, previous);
  ::DeleteDC(source);
  ::RestoreDC(context, saved);
}

void SetWindowIcon(platform::WindowHandle window, const platform::Image& icon) {
  // One picture for the process: the icon lives as long as the program.
  static IconHandle made;
  // The first icon made is kept, and later calls use it whatever picture they pass. After a
  // failure it is still null, so the next call tries again.
  if (made.icon == nullptr) {
    const GdiObject colour = StraightAlphaBitmap(icon);
    const GdiObject mask(::CreateBitmap(icon.Width(), icon.Height(), 1, 1, nullptr));
    if (!colour || !mask)
      return;
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = static_cast<HBITMAP>(colour.get());
    info.hbmMask = static_cast<HBITMAP>(mask.get());
    // The icon gets its own copies of both bitmaps, so these can be deleted when the block ends.
    made.icon = ::CreateIconIndirect(&info);
    if (made.icon == nullptr)
      return;
  }
  // WM_SETICON does not hand over ownership: the window goes on using this handle, which therefore
  // has to outlive it.
  HWND native = platform::ToNativeWindow(window);
  ::SendMessageW(native, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(made.icon));
  ::SendMessageW(native, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(made.icon));
}

}  // namespace orvyn::launcher
