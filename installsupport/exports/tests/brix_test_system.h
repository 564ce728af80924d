#pragma once
// What the exports tests ask of the system itself, to hold the library's answers against: the
// separator of reported paths, the error numbers the system gives for a failed folder search and
// a failed free-space query, and whether the maker's registry keys exist.
#include <string>

namespace orvyn::installsupport {

char16_t WalkSeparator();
// The Win32 error of listing folder (UTF-8), as the system reports it.
int SearchErrorOf(const std::string& folder);
// The Win32 error of asking for the free space at path (UTF-8).
int FreeSpaceErrorOf(const std::string& path);
// Whether HKEY_LOCAL_MACHINE\SOFTWARE\Kestrel, or the named key below it, exists (on Linux in the
// store below $XDG_CONFIG_HOME).
bool MakerKeyExists(const std::string& subkey = "");

}  // namespace orvyn::installsupport
