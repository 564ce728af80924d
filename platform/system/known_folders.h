#pragma once
// Where things are on this machine: the Documents folder, the running program's own file and the
// name of the file system a folder lies on, as the suite's Windows-minded callers expect them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvyn::platform {

// The user's Documents folder: on Windows the system's known folder; on Linux XDG_DOCUMENTS_DIR
// (environment, then user-dirs.dirs of $XDG_CONFIG_HOME or ~/.config), else $HOME/Documents.
// Nothing when none is known.
std::optional<std::string> GetDocumentsFolder();

// Reads one XDG_DOCUMENTS_DIR line set of a user-dirs.dirs text, with "$HOME" expanded.
std::optional<std::string> ParseUserDirsDocuments(std::string_view userDirsText,
                                                  std::string_view home);

// The running program's file.
std::optional<std::string> GetModuleFileName();

// The file-system name that Windows would report for a statfs magic number ("NTFS", "FAT32",
// "exFAT", "UDF", "CDFS"), or the Linux name of the others.
std::string FileSystemNameForMagic(int64_t magic);
// The file-system name of the volume that holds the path (on Windows the system's own name).
std::optional<std::string> GetVolumeFileSystemName(const std::string& path);

}  // namespace orvyn::platform
