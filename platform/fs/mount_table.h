#pragma once
// Which mounted volume holds a folder, from the system's table of mounts, so that a message
// about free space can name the place where the player can make room.

#include <string>
#include <string_view>

namespace orvyn::platform::fs {

// The mount point of /proc/self/mountinfo text that holds the resolved path: the longest one that
// is the path itself or one of its parent folders; "/" when no line names one.
std::string MountPointInTable(std::string_view mountInfo, std::string_view resolvedPath);

}  // namespace orvyn::platform::fs
