#pragma once
// The skin's pictures, embedded under these numbers (painted at build time by painter/).
namespace orvyn::launcher {

inline constexpr const char* SKIN_RESOURCE_TYPE = "PNG";

enum SkinResourceId : int {
  SKIN_BITMAP = 141,  // the 1024 x 604 window, its alpha giving the window's shape
  CLOSE_MASK = 145,
  CLOSE_HOVER = 146,
  CLOSE_NORMAL = 147,  // also the pressed picture
  MINIMISE_MASK = 154,
  MINIMISE_HOVER = 155,
  MINIMISE_NORMAL = 156,
  EMBLEM_MASK = 160,
  EMBLEM_HOVER = 161,
  EMBLEM_NORMAL = 162,
  LAUNCHER_ICON = 186,
};

}  // namespace orvyn::launcher
