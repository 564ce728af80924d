#pragma once
// The installer's free-space test of a target folder.
#include <cstdint>
#include <string>

#include "platform/fs/file_system.h"

namespace orvyn::installsupport {

inline constexpr int TARGET_SPACE_ENOUGH = 0;
inline constexpr int TARGET_SPACE_TOO_LITTLE = -1;

// 0 when the volume of path ('/' separators) has at least megabytes × 1,000,000 bytes free for the
// caller, -1 when it has less, else the Win32 error of the failed query. A path ending in the
// maker's folder that does not exist yet is measured at its parent.
int CheckTargetSpaceMb(platform::fs::FileSystem& fileSystem, std::string path, int32_t megabytes);

}  // namespace orvyn::installsupport
