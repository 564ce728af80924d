#pragma once
// How many entries a folder holds, for the installer's "is this folder empty" questions.
#include <string>

#include "platform/fs/file_system.h"

namespace orvyn::installsupport {

// Files, folders and links directly in folder ("." and ".." not counted), or -1 when it cannot be
// listed. A listing refused for a lock is tried again after 10 ms, eleven tries in all.
int GetNumberOfFileAndDir(platform::fs::FileSystem& fileSystem, const std::string& folder);

}  // namespace orvyn::installsupport
