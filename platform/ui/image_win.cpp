/*
 * Keeps each picture as a GDI bitmap section owned by one Image, with its pixels directly readable
 * in memory. DecodePng runs the bytes through the Windows imaging component, converts the first
 * frame to premultiplied 32-bit colour and copies it into a new section; FromResource goes through
 * it. Pixel reads that memory, while DrawImage blends the bitmap onto a device context.
 */
#include "platform/ui/win32_api.h"
// The imaging component's interfaces, after the system's base header.
#include <wincodec.h>

#include <cstring>
#include <utility>

#include "platform/core/com_ref_win.h"
#include "platform/resources/embedded_resources.h"
#include "platform/ui/dib_section_win.h"
#include "platform/ui/image.h"

namespace orvyn::platform {
namespace {

// COM for the calling thread while a picture is decoded; a thread that has it already keeps it.
struct ComScope {
  HRESULT result = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  ~ComScope() {
    // Each successful initialisation needs its own release, also when COM was already up in this
    // mode. When the thread runs COM in another mode the call fails, nothing was added, and
    // releasing here would take away someone else's.
    if (SUCCEEDED(result)) {
      ::CoUninitialize();
    }
  }
};

}  // namespace

std::optional<Image> Image::DecodePng(std::span<const uint8_t> bytes) {
  // The upper limit keeps the length within the DWORD that the stream takes.
  if (bytes.empty() || bytes.size() > 0x7FFFFFFFu) {
    return std::nullopt;
  }
  // Declared before the references, so it is destroyed after them and COM outlasts them.
  ComScope com;
  ComRef<IWICImagingFactory> factory;
  ComRef<IWICStream> stream;
  ComRef<IWICBitmapDecoder> decoder;
  ComRef<IWICBitmapFrameDecode> frame;
  ComRef<IWICBitmapSource> converted;
  GUID container{};
  UINT width = 0;
  UINT height = 0;
  // Each step uses what the one before it produced, and the first failure ends the chain. The
  // container check turns away other formats that the component can decode. The side limit keeps
  // the byte count below within 32 bits: 32767 * 32767 * 4 = 4294705156, just under 2^32.
  if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, factory.OutVoid())) ||
      FAILED(factory->CreateStream(stream.Out())) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()),
                                          static_cast<DWORD>(bytes.size()))) ||
      FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                              decoder.Out())) ||
      FAILED(decoder->GetContainerFormat(&container)) ||
      !IsEqualGUID(container, GUID_ContainerFormatPng) ||
      FAILED(decoder->GetFrame(0, frame.Out())) ||
      FAILED(
          ::WICConvertBitmapSource(GUID_WICPixelFormat32bppPBGRA, frame.Get(), converted.Out())) ||
      FAILED(converted->GetSize(&width, &height)) || width == 0 || height == 0 || width > 0x7FFFu ||
      height > 0x7FFFu) {
    return std::nullopt;
  }
  uint32_t* pixels = nullptr;
  HBITMAP section =
      detail::CreateDibSection(static_cast<int>(width), static_cast<int>(height), &pixels);
  if (section == nullptr) {
    return std::nullopt;
  }
  // The image owns the section from here on, so the early return after a failed copy frees it as
  // well.
  Image image(section);
  // Every pixel in one layout, whatever the file held (grey, no alpha, ...).
  if (FAILED(converted->CopyPixels(nullptr, width * 4, width * height * 4,
                                   reinterpret_cast<BYTE*>(pixels)))) {
    return std::nullopt;  // cut short or damaged
  }
  return image;
}

std::optional<Image> Image::FromResource(std::string_view type, int id) {
  std::optional<std::span<const uint8_t>> bytes = FindEmbeddedResource(type, id);
  return bytes ? DecodePng(*bytes) : std::nullopt;
}

std::optional<Image> Image::Blank(int width, int height) {
  uint32_t* pixels = nullptr;
  HBITMAP section = detail::CreateDibSection(width, height, &pixels);
  if (section == nullptr) {
    return std::nullopt;
  }
  return Image(section);
}

Image::~Image() {
  if (m_surface != nullptr) {
    ::DeleteObject(m_surface);
  }
}

// The source is left with a null handle, which its destructor skips, so the bitmap is deleted
// once.
Image::Image(Image&& other) noexcept : m_surface(std::exchange(other.m_surface, nullptr)) {}

Image& Image::operator=(Image&& other) noexcept {
  std::swap(m_surface, other.m_surface);
  return *this;
}

int Image::Width() const {
  return detail::PixelsOf(m_surface).width;
}

int Image::Height() const {
  return detail::PixelsOf(m_surface).height;
}

uint32_t Image::Pixel(int x, int y) const {
  const detail::DibPixels dib = detail::PixelsOf(m_surface);
  if (dib.pixels == nullptr || x < 0 || y < 0 || x >= dib.width || y >= dib.height) {
    return 0;
  }
  // Rows of 32-bit pixels follow each other without padding: in an image 10 wide, (3, 2) is at
  // index 23.
  return dib.pixels[static_cast<size_t>(y) * static_cast<size_t>(dib.width) + x];
}

void DrawImage(PaintContext context, const Image& image, int x, int y) {
  // The bitmap must be selected into a memory context to be a blend source. The previous object is
  // put back before that context is deleted, so the image's bitmap is no longer held by it.
  HDC source = ::CreateCompatibleDC(context);
  HGDIOBJ previous = ::SelectObject(source, image.Surface());
  // The picture's colour is premultiplied by its alpha, as the blend takes it.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::GdiAlphaBlend(context, x, y, image.Width(), image.Height(), source, 0, 0, image.Width(),
                  image.Height(), blend);
  ::SelectObject(source, previous);
  ::DeleteDC(source);
}

}  // namespace orvyn::platform
