/*
 * Keeps each picture as a cairo image surface owned by one Image. DecodePng and Blank wrap a new
 * surface, FromResource goes through DecodePng, and the destructor gives the surface back. Both
 * makers deliver 32-bit ARGB, which is why Pixel can read four bytes per pixel straight from the
 * surface's memory.
 */
#include "platform/ui/image.h"

#include <cairo.h>

#include <cstring>
#include <utility>

#include "platform/resources/embedded_resources.h"

namespace orvyn::platform {
namespace {

struct PngReader {
  std::span<const uint8_t> bytes;
  size_t offset = 0;
};

// Cairo calls this for each piece of the file it wants. A request beyond the end fails whole, so a
// file cut short makes the decode fail. The offset never passes the size, so the subtraction
// cannot wrap: with 10 bytes and offset 8, a request for 4 is refused because 2 < 4.
cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<PngReader*>(closure);
  if (reader->bytes.size() - reader->offset < length) {
    return CAIRO_STATUS_READ_ERROR;
  }
  std::memcpy(data, reader->bytes.data() + reader->offset, length);
  reader->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::optional<Image> Image::DecodePng(std::span<const uint8_t> bytes) {
  PngReader reader{bytes, 0};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    // Cairo reports failure through an error surface, not a null pointer, so the failed one is
    // given back too.
    cairo_surface_destroy(surface);
    return std::nullopt;
  }
  // Every pixel in one layout, whatever the file held (grey, no alpha, ...).
  if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    cairo_surface_t* converted = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(converted);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    surface = converted;
  }
  cairo_surface_flush(surface);
  return Image(surface);
}

std::optional<Image> Image::FromResource(std::string_view type, int id) {
  std::optional<std::span<const uint8_t>> bytes = FindEmbeddedResource(type, id);
  return bytes ? DecodePng(*bytes) : std::nullopt;
}

std::optional<Image> Image::Blank(int width, int height) {
  if (width <= 0 || height <= 0) {
    return std::nullopt;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return std::nullopt;
  }
  return Image(surface);
}

Image::~Image() {
  if (m_surface != nullptr) {
    cairo_surface_destroy(m_surface);
  }
}

Image::Image(Image&& other) noexcept : m_surface(std::exchange(other.m_surface, nullptr)) {}

// The old surface goes to the other image and is released with it; assigning an image to itself
// changes nothing.
Image& Image::operator=(Image&& other) noexcept {
  std::swap(m_surface, other.m_surface);
  return *this;
}

int Image::Width() const {
  return cairo_image_surface_get_width(m_surface);
}

int Image::Height() const {
  return cairo_image_surface_get_height(m_surface);
}

uint32_t Image::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
    return 0;
  }
  cairo_surface_flush(m_surface);
  // Rows are stepped by cairo's stride, which may be larger than width * 4.
  const unsigned char* row =
      cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
  uint32_t pixel = 0;
  std::memcpy(&pixel, row + x * 4, sizeof pixel);
  return pixel;
}

void DrawImage(cairo_t* cr, const Image& image, int x, int y) {
  // Saving and restoring leaves the caller's source and other drawing state as they were.
  cairo_save(cr);
  cairo_set_source_surface(cr, image.Surface(), x, y);
  cairo_rectangle(cr, x, y, image.Width(), image.Height());
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace orvyn::platform
