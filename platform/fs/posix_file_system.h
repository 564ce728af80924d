#pragma once

#include "platform/fs/file_system.h"

namespace orvyn::platform::fs {

// The real file system: POSIX calls, links never followed except where Status is asked to.
class PosixFileSystem final : public FileSystem {
 public:
#include "platform/fs/file_system_overrides.inc"
};

}  // namespace orvyn::platform::fs
