#pragma once
// The few things about paths that each system answers its own way, for the client's checks and
// its own name.
#include <string>

namespace orvyn::tools {

// Whether the path names a place from the root of the file system ("/..." on Linux; a drive's
// root "C:\..." or a share "\\server\share" on Windows), never one relative to the current folder.
bool IsAbsolutePath(const std::string& path);

// The name of the folder that holds the file, and the file's own name, with either separator.
std::string ParentFolderName(const std::string& path);
std::string FileName(const std::string& path);

}  // namespace orvyn::tools
