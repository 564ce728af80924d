#pragma once
// What windows paint on and pictures live in, in the platform's own terms: a cairo context and
// image surface where windows are GTK's, a device context and DIB section where they are the
// system's own on Windows. Code that draws through this folder's calls works on either.
#ifdef _WIN32
typedef struct HDC__* HDC;
typedef struct HBITMAP__* HBITMAP;
namespace orvyn::platform {
using PaintContext = HDC;
using ImageSurface = HBITMAP;
}  // namespace orvyn::platform
#else
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
namespace orvyn::platform {
using PaintContext = cairo_t*;
using ImageSurface = cairo_surface_t*;
}  // namespace orvyn::platform
#endif
