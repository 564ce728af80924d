#pragma once
// A decoded picture in memory (32-bit ARGB, premultiplied, as cairo keeps it).
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/ui/paint_context.h"

namespace orvyn::platform {

class Image {
 public:
  // None for bytes that are not a whole PNG file.
  static std::optional<Image> DecodePng(std::span<const uint8_t> bytes);
  // The PNG embedded under this type and id (orvyn_embed_resources); none when missing or bad.
  static std::optional<Image> FromResource(std::string_view type, int id);
  // A blank (fully transparent) image; none for sizes that are not positive.
  static std::optional<Image> Blank(int width, int height);

  ~Image();
  Image(Image&& other) noexcept;
  Image& operator=(Image&& other) noexcept;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  int Width() const;
  int Height() const;
  // 0xAARRGGBB with premultiplied colour; 0 outside the image.
  uint32_t Pixel(int x, int y) const;
  uint8_t Alpha(int x, int y) const { return static_cast<uint8_t>(Pixel(x, y) >> 24); }
  ImageSurface Surface() const { return m_surface; }

 private:
  explicit Image(ImageSurface surface) : m_surface(surface) {}
  ImageSurface m_surface;
};

// Draws the image with its top-left corner at (x, y).
void DrawImage(PaintContext context, const Image& image, int x, int y);

}  // namespace orvyn::platform
