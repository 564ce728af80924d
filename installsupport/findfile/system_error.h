#pragma once
// The Win32 error the installer is told when a folder cannot be searched or its volume measured.
// The file layer reports errno values, which fold several of the system's numbers into one (a
// missing folder and a missing file, say); on Windows the system is asked for its own number.
#include <string>

namespace orvyn::installsupport {

// folder and path are UTF-8 with '/'; errnoValue is what the file layer answered.
int SearchStartError(const std::string& folder, int errnoValue);
int FreeSpaceError(const std::string& path, int errnoValue);

}  // namespace orvyn::installsupport
