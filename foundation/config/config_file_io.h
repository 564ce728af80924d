#pragma once
// The few whole-file operations the configuration store needs, over the file module.
#include <cstddef>
#include <string>

#include "foundation/config/config_types.h"

namespace orvyn::foundation::config_io {

// A configuration file is a few hundred bytes; anything beyond this is not one of ours.
inline constexpr size_t kMaxConfigFileBytes = 1024 * 1024;

// Reads the whole file. IO_ERROR when it cannot be opened, is larger than the limit or is not
// read completely (nothing is handed out then); NO_MEMORY when the buffer cannot be had.
ConfigResult ReadWholeFile(const std::string& path, std::string& data);

// Writes the bytes to a new file beside the target, flushes it and renames it over the target,
// so a failure at any point leaves the old file as it was.
ConfigResult ReplaceFile(const std::string& path, const char* bytes, size_t count);

// Renames the file to "<path>.bad", replacing an older one.
bool MoveAside(const std::string& path);

}  // namespace orvyn::foundation::config_io
