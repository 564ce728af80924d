/*
 * Names the versions of the old install and of each patch, and builds the patch paths from those
 * versions so that path and version cannot drift apart.
 */
#pragma once
// What the demo data holds (tools/demodata/generate).
#include <string>

namespace orvyn::e2e {

inline constexpr const char* OLD_VERSION = "2024.01.01.0000.0000";
inline constexpr const char* BOOT_VERSION = "2024.01.20.0000.0001";
inline constexpr const char* GAME_VERSION_1 = "2024.02.01.0000.0001";
inline constexpr const char* GAME_VERSION = "2024.03.01.0000.0001";
inline constexpr const char* EX1_VERSION = "2024.02.15.0000.0001";
// Gives "boot/D2024.01.20.0000.0001.patch", the relative form that PatchRequests and
// DownloadedPatch take.
inline const std::string BOOT_PATCH = std::string("boot/D") + BOOT_VERSION + ".patch";
inline const std::string GAME_PATCH_1 = std::string("game/D") + GAME_VERSION_1 + ".patch";
inline const std::string GAME_PATCH_2 = std::string("game/D") + GAME_VERSION + ".patch";
inline const std::string EX1_PATCH = std::string("ex1/D") + EX1_VERSION + ".patch";

}  // namespace orvyn::e2e
