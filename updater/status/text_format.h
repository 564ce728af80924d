#pragma once
// The text drawing flags and modes that the status pieces keep from the calls they stand in for
// (DrawText formats, background modes, colour words).

#include <cstdint>

namespace orvyn::updater {

inline constexpr uint32_t DT_TOP = 0x0;
inline constexpr uint32_t DT_LEFT = 0x0;
inline constexpr uint32_t DT_CENTER = 0x1;
inline constexpr uint32_t DT_RIGHT = 0x2;
inline constexpr uint32_t DT_VCENTER = 0x4;
inline constexpr uint32_t DT_BOTTOM = 0x8;
inline constexpr uint32_t DT_WORDBREAK = 0x10;
inline constexpr uint32_t DT_SINGLELINE = 0x20;

inline constexpr int BK_TRANSPARENT = 1;
inline constexpr int BK_OPAQUE = 2;

// 0x00BBGGRR.
using Colour = uint32_t;
inline constexpr Colour MakeColour(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<Colour>(red) | (static_cast<Colour>(green) << 8) |
         (static_cast<Colour>(blue) << 16);
}
inline constexpr Colour COLOUR_BLACK = 0x000000;
inline constexpr Colour COLOUR_WHITE = 0xFFFFFF;

struct LabelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

}  // namespace orvyn::updater
