#pragma once

#include "platform/fs/file_system.h"

namespace orvyn::platform::fs {

// The real file system of this machine; links are never followed except where Status is asked
// to. One implementation per system beside this header.
class NativeFileSystem final : public FileSystem {
 public:
#include "platform/fs/file_system_overrides.inc"
};

}  // namespace orvyn::platform::fs
