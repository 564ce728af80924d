#pragma once
// The game user folder: the Documents folder, then "My Games/HALCYON - Tidewake" (with the
// system's own separator).
#include <optional>
#include <string>
#include <string_view>

namespace orvyn::sysinfo {

// The separator of this system's paths: '/' on Linux, '\\' on Windows.
char16_t PathSeparator();

// The game user folder under a given Documents folder (one separator between them, none added
// after a Documents folder that ends in '/' or '\\').
std::u16string GameUserFolderUnder(std::u16string_view documents);

// Writes the game user folder when the Documents folder is known; true only when it is an existing
// folder (so the path is given even when the folder is still to be made). False with `path`
// untouched when the Documents folder cannot be had.
bool GetGameUserFolder(std::u16string& path);

}  // namespace orvyn::sysinfo
